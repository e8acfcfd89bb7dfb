# The collage templates (Mixes/), their category pictures (MASTER/) and the
# decorations (Decor/), drawn from the SVG sources in content/templates/ at
# build time. content/templates/README.md tells how the sources are laid out.
find_program(VIRAMO_RSVG_CONVERT rsvg-convert REQUIRED)

add_executable(templategen templategen/templategen.cpp templategen/Expand.cpp common/PrintResolution.cpp)
target_link_libraries(templategen PRIVATE viramo_core ZLIB::ZLIB)
target_compile_options(templategen PRIVATE ${VIRAMO_WARNINGS})

set(tpl_src ${CMAKE_SOURCE_DIR}/content/templates)
set(tpl_manifest ${tpl_src}/templates.txt)
set(tpl_work ${CMAKE_CURRENT_BINARY_DIR}/templates)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tpl_manifest})
file(GLOB tpl_common CONFIGURE_DEPENDS ${tpl_src}/common/*)

set(tpl_outputs)
file(STRINGS ${tpl_manifest} tpl_lines)
foreach(line IN LISTS tpl_lines)
  if(line MATCHES "^([A-Za-z]+)[ \t]+([0-9A-Za-z_-]+)[ \t]+[0-9]+x[0-9]+")
    # A template: CATEGORY NAME WIDTHxHEIGHT window...
    set(cat ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    set(work ${tpl_work}/${cat})
    set(out ${VIRAMO_BIN_DIR}/Mixes/${cat})
    add_custom_command(
      OUTPUT ${out}/${name}.jpg ${out}/${name}.INI ${out}/Inmask/${name}.jpg ${out}/Preview/${name}.jpg
      COMMAND ${CMAKE_COMMAND} -E make_directory ${work} ${out}/Inmask ${out}/Preview
      COMMAND templategen prepare ${tpl_manifest} ${cat} ${name} ${tpl_src} ${work} ${out}/${name}.INI
      COMMAND ${VIRAMO_RSVG_CONVERT} -o ${work}/${name}.card.png ${work}/${name}.card.svg
      COMMAND ${VIRAMO_RSVG_CONVERT} -o ${work}/${name}.mask.png ${work}/${name}.mask.svg
      COMMAND ${VIRAMO_RSVG_CONVERT} -o ${work}/${name}.over.png ${work}/${name}.over.svg
      COMMAND ${VIRAMO_RSVG_CONVERT} -o ${work}/${name}.caption.png ${work}/${name}.caption.svg
      COMMAND templategen finish ${work}/${name}.card.png ${work}/${name}.mask.png ${work}/${name}.over.png
              ${work}/${name}.caption.png
              ${out}/${name}.INI ${VIRAMO_SAMPLE} ${out}/${name}.jpg ${out}/Inmask/${name}.jpg ${out}/Preview/${name}.jpg
      DEPENDS templategen ${tpl_manifest} ${tpl_src}/${cat}/${name}.svg ${tpl_common} ${VIRAMO_SAMPLE}
      COMMENT "Drawing template ${cat}/${name}"
      VERBATIM)
    list(APPEND tpl_outputs ${out}/${name}.jpg)
    set(tpl_${cat}_${name} ${out}/${name})
  endif()
endforeach()

# Category pictures: "master N CATEGORY NAME [NAME...]" shows the previews of
# templates CATEGORY/NAME (the first in front) as "N CATEGORY.jpg".
foreach(line IN LISTS tpl_lines)
  if(line MATCHES "^master[ \t]+([0-9]+)[ \t]+([A-Za-z]+)[ \t]+([0-9A-Za-z_ \t-]+)$")
    set(number ${CMAKE_MATCH_1})
    set(cat ${CMAKE_MATCH_2})
    string(REGEX REPLACE "[ \t]+" ";" names "${CMAKE_MATCH_3}")
    set(previews)
    foreach(name IN LISTS names)
      if(NOT tpl_${cat}_${name})
        message(FATAL_ERROR "templates.txt: master names no template ${cat} ${name}")
      endif()
      list(APPEND previews ${VIRAMO_BIN_DIR}/Mixes/${cat}/Preview/${name}.jpg)
    endforeach()
    set(master "${VIRAMO_BIN_DIR}/MASTER/${number} ${cat}.jpg")
    add_custom_command(
      OUTPUT ${master}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VIRAMO_BIN_DIR}/MASTER
      COMMAND templategen master ${master} ${previews}
      DEPENDS templategen ${previews}
      COMMENT "Drawing category picture ${number} ${cat}"
      VERBATIM)
    list(APPEND tpl_outputs ${master})
  endif()
endforeach()

# Decorations: every decor/NAME.svg becomes Decor/NAME.png, cut to its drawing
# and kept with its soft alpha.
file(GLOB tpl_decor CONFIGURE_DEPENDS ${tpl_src}/decor/*.svg)
foreach(svg IN LISTS tpl_decor)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${tpl_work}/decor/${name}.png)
  add_custom_command(
    OUTPUT ${VIRAMO_BIN_DIR}/Decor/${name}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tpl_work}/decor ${VIRAMO_BIN_DIR}/Decor
    COMMAND templategen expand ${svg} ${tpl_src} ${tpl_work}/decor/${name}.svg
    COMMAND ${VIRAMO_RSVG_CONVERT} -o ${png} ${tpl_work}/decor/${name}.svg
    COMMAND templategen decor ${png} ${VIRAMO_BIN_DIR}/Decor/${name}.png
    DEPENDS templategen ${svg} ${tpl_common}
    COMMENT "Drawing decoration ${name}"
    VERBATIM)
  list(APPEND tpl_outputs ${VIRAMO_BIN_DIR}/Decor/${name}.png)
endforeach()

add_custom_target(content_templates DEPENDS ${tpl_outputs})
