# The program's icon (content/icon/ru.viramo.FotoViramo.svg) rendered at the
# sizes desktops look for, into icons/hicolor/ of the build folder, laid out
# as it is installed.
find_program(VIRAMO_RSVG_CONVERT rsvg-convert REQUIRED)

set(VIRAMO_APP_ID ru.viramo.FotoViramo CACHE INTERNAL "")
set(VIRAMO_ICON_SVG ${CMAKE_SOURCE_DIR}/content/icon/${VIRAMO_APP_ID}.svg CACHE INTERNAL "")
set(VIRAMO_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor CACHE INTERNAL "")
set(icon_outputs)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(out ${VIRAMO_ICON_DIR}/${size}x${size}/apps/${VIRAMO_APP_ID}.png)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VIRAMO_ICON_DIR}/${size}x${size}/apps
    COMMAND ${VIRAMO_RSVG_CONVERT} -w ${size} -h ${size} -o ${out} ${VIRAMO_ICON_SVG}
    DEPENDS ${VIRAMO_ICON_SVG}
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND icon_outputs ${out})
endforeach()
add_custom_target(content_icon DEPENDS ${icon_outputs})
