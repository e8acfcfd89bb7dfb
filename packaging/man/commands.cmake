# Fills the manual page of fotoviramo-cli: its version and its COMMANDS
# section, which the tool prints from its own help (--man-commands).
execute_process(COMMAND ${CLI} --man-commands OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "fotoviramo-cli --man-commands failed: ${result}")
endif()
file(READ ${IN} page)
string(REPLACE "@COMMANDS@\n" "${commands}" page "${page}")
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUT} "${page}")
