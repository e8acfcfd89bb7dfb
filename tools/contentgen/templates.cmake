# The collage templates (Mixes/), their category pictures (MASTER/) and the
# decorations (Decor/), drawn from the SVG sources in content/templates/ at
# build time. content/templates/README.md tells how the sources are laid out.
find_program(VIRAMO_RSVG_CONVERT rsvg-convert REQUIRED)

add_executable(templategen templategen/templategen.cpp)
target_link_libraries(templategen PRIVATE viramo_core)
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
      OUTPUT ${out}/${name}.jpg ${out}/${name}.INI ${out}/Inmask/${name}.jpg
      COMMAND ${CMAKE_COMMAND} -E make_directory ${work} ${out}/Inmask
      COMMAND templategen prepare ${tpl_manifest} ${cat} ${name} ${tpl_src} ${work} ${out}/${name}.INI
      COMMAND ${VIRAMO_RSVG_CONVERT} -o ${work}/${name}.card.png ${work}/${name}.card.svg
      COMMAND ${VIRAMO_RSVG_CONVERT} -o ${work}/${name}.mask.png ${work}/${name}.mask.svg
      COMMAND templategen finish ${work}/${name}.card.png ${work}/${name}.mask.png ${out}/${name}.INI
              ${VIRAMO_SAMPLE} ${out}/${name}.jpg ${out}/Inmask/${name}.jpg
      DEPENDS templategen ${tpl_manifest} ${tpl_src}/${cat}/${name}.svg ${tpl_common} ${VIRAMO_SAMPLE}
      COMMENT "Drawing template ${cat}/${name}"
      VERBATIM)
    list(APPEND tpl_outputs ${out}/${name}.jpg)
    set(tpl_${cat}_${name} ${out}/${name})
  endif()
endforeach()

# Category pictures: "master N CATEGORY NAME" shows template CATEGORY/NAME
# with the sample photograph in its window, as "N CATEGORY.jpg".
foreach(line IN LISTS tpl_lines)
  if(line MATCHES "^master[ \t]+([0-9]+)[ \t]+([A-Za-z]+)[ \t]+([0-9A-Za-z_-]+)")
    set(base ${tpl_${CMAKE_MATCH_2}_${CMAKE_MATCH_3}})
    if(NOT base)
      message(FATAL_ERROR "templates.txt: master names no template ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
    endif()
    get_filename_component(dir ${base} DIRECTORY)
    get_filename_component(name ${base} NAME)
    set(master "${VIRAMO_BIN_DIR}/MASTER/${CMAKE_MATCH_1} ${CMAKE_MATCH_2}.jpg")
    add_custom_command(
      OUTPUT ${master}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VIRAMO_BIN_DIR}/MASTER
      COMMAND templategen compose ${base}.jpg ${dir}/Inmask/${name}.jpg ${base}.INI ${VIRAMO_SAMPLE} ${master} 480 360
      DEPENDS templategen ${base}.jpg ${VIRAMO_SAMPLE}
      COMMENT "Drawing category picture ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}"
      VERBATIM)
    list(APPEND tpl_outputs ${master})
  endif()
endforeach()

# Decorations: every decor/NAME.svg becomes Decor/NAME.png, cut to its drawing
# on a key colour of its own; templategen refuses one with a fringe.
file(GLOB tpl_decor CONFIGURE_DEPENDS ${tpl_src}/decor/*.svg)
foreach(svg IN LISTS tpl_decor)
  get_filename_component(name ${svg} NAME_WE)
  set(png ${tpl_work}/decor/${name}.png)
  add_custom_command(
    OUTPUT ${VIRAMO_BIN_DIR}/Decor/${name}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tpl_work}/decor ${VIRAMO_BIN_DIR}/Decor
    COMMAND ${VIRAMO_RSVG_CONVERT} -o ${png} ${svg}
    COMMAND templategen decor ${png} ${VIRAMO_BIN_DIR}/Decor/${name}.png
    DEPENDS templategen ${svg}
    COMMENT "Drawing decoration ${name}"
    VERBATIM)
  list(APPEND tpl_outputs ${VIRAMO_BIN_DIR}/Decor/${name}.png)
endforeach()

add_custom_target(content_templates DEPENDS ${tpl_outputs})
