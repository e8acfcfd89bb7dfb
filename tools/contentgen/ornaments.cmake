# Border ornaments (Patterns/pat*.bmp), the perspective preset illustrations
# (Captions/) and the rounded-corner mask (Masks/M01.png), drawn from the
# sources in content/ornaments: frame ornaments and textures drawn by
# ornamentgen, which also checks and writes the 24-bit tiles, and SVG
# drawings rendered by rsvg-convert.
find_program(VIRAMO_RSVG_CONVERT rsvg-convert REQUIRED)

add_executable(ornamentgen
  common/PrintResolution.cpp
  ornamentgen/main.cpp
  ornamentgen/Tiles.cpp
  ornamentgen/Plate.cpp
  ornamentgen/Ornaments.cpp
  ornamentgen/Illustrations.cpp)
target_link_libraries(ornamentgen PRIVATE viramo_core ZLIB::ZLIB)
target_compile_options(ornamentgen PRIVATE ${VIRAMO_WARNINGS})

set(ORN_SRC ${CMAKE_SOURCE_DIR}/content/ornaments)
set(ORN_WORK ${CMAKE_CURRENT_BINARY_DIR}/ornaments)
set(ORN_MANIFEST ${ORN_SRC}/tiles.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORN_MANIFEST})
file(MAKE_DIRECTORY ${ORN_WORK} ${VIRAMO_BIN_DIR}/Patterns ${VIRAMO_BIN_DIR}/Captions ${VIRAMO_BIN_DIR}/Masks)

# One line a tile: file, ornament or texture and its size, relief drawing,
# paint drawing, grain, corner block; "-" where a step is not used.
set(ORN_OUTPUTS)
file(STRINGS ${ORN_MANIFEST} orn_lines REGEX "^pat")
foreach(line ${orn_lines})
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields n)
  if(NOT n EQUAL 7)
    message(FATAL_ERROR "tiles.txt: seven fields expected in \"${line}\"")
  endif()
  list(GET fields 0 name)
  list(GET fields 1 texture)
  list(GET fields 2 size)
  list(GET fields 3 relief)
  list(GET fields 4 paint)
  list(GET fields 5 grain)
  list(GET fields 6 corner)
  set(out ${VIRAMO_BIN_DIR}/Patterns/${name}.bmp)
  set(commands)
  set(args)
  set(deps ornamentgen)
  if(NOT texture STREQUAL "-")
    list(APPEND args --texture ${texture} ${size})
  endif()
  # A relief is rendered four times larger so its lighting comes out smooth.
  set(zoom_relief 4)
  set(zoom_paint 1)
  foreach(step relief paint)
    set(svg ${${step}})
    if(NOT svg STREQUAL "-")
      set(png ${ORN_WORK}/${name}-${step}.png)
      list(APPEND commands COMMAND ${VIRAMO_RSVG_CONVERT} -z ${zoom_${step}} -o ${png} ${ORN_SRC}/tiles/${svg})
      list(APPEND args --${step} ${png})
      list(APPEND deps ${ORN_SRC}/tiles/${svg})
    endif()
  endforeach()
  if(NOT grain STREQUAL "0")
    list(APPEND args --grain ${grain})
  endif()
  add_custom_command(
    OUTPUT ${out}
    ${commands}
    COMMAND ornamentgen tile ${out} ${args}
    DEPENDS ${deps}
    COMMENT "Drawing border ornament ${name}"
    VERBATIM)
  list(APPEND ORN_OUTPUTS ${out})
  if(corner STREQUAL "corner")
    set(out ${VIRAMO_BIN_DIR}/Patterns/${name}-corner.bmp)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ornamentgen corner ${texture} 256 ${out}
      DEPENDS ornamentgen
      COMMENT "Drawing the corner of border ornament ${name}"
      VERBATIM)
    list(APPEND ORN_OUTPUTS ${out})
  endif()
endforeach()

# The preset illustrations: one motif warped into each of the eight quads.
set(ORN_MOTIF ${ORN_WORK}/motif.png)
add_custom_command(
  OUTPUT ${ORN_MOTIF}
  COMMAND ${VIRAMO_RSVG_CONVERT} -z 2 -o ${ORN_MOTIF} ${ORN_SRC}/captions/motif.svg
  DEPENDS ${ORN_SRC}/captions/motif.svg
  COMMENT "Rendering the perspective motif"
  VERBATIM)
foreach(preset RANGE 7)
  math(EXPR number "${preset} + 1")
  set(out ${VIRAMO_BIN_DIR}/Captions/0${number}.png)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ornamentgen caption ${preset} ${ORN_MOTIF} ${out}
    DEPENDS ornamentgen ${ORN_MOTIF}
    COMMENT "Drawing perspective illustration ${number}"
    VERBATIM)
  list(APPEND ORN_OUTPUTS ${out})
endforeach()

set(out ${VIRAMO_BIN_DIR}/Masks/M01.png)
add_custom_command(
  OUTPUT ${out}
  COMMAND ornamentgen mask ${out}
  DEPENDS ornamentgen
  COMMENT "Drawing the rounded-corner mask"
  VERBATIM)
list(APPEND ORN_OUTPUTS ${out})

add_custom_target(content_ornaments DEPENDS ${ORN_OUTPUTS})
