# qorva_picture_resources(TARGET): the program's pictures, drawn as SVG in
# resources/pictures, rendered to PNG while building (rsvg-convert, on the build machine
# also for a cross build) at every size and pixel density the windows ask for, and compiled
# into TARGET as the resource "pictures" (:/pictures/NAME-WxH.png, W x H in device pixels).
# The program then needs no SVG renderer on any system.
find_program(QORVA_RSVG_CONVERT rsvg-convert REQUIRED)

# NAME:logical sizes:pixel densities in halves (2 = 1x, 3 = 1.5x, 4 = 2x). Pictures.cpp
# picks the rendering made for the box it draws into; any other box gets the largest one
# scaled down.
set(QORVA_PICTURES
  "open-folder:16x16:2,3,4"
  "padlock:16x16:2,3,4"
  "tick:16x16:2,3,4"
  "cross:16x16:2,3,4"
  "logo:147x37:2,3,4"
  "program-icon:16x16,24x24,32x32,48x48,64x64:2,4")

function(qorva_picture_resources target)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/pictures.qrc)
  set(qrc_text "<RCC>\n  <qresource prefix=\"/\">\n")
  set(pngs)
  foreach(entry IN LISTS QORVA_PICTURES)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 sizes)
    list(GET parts 2 densities)
    string(REPLACE "," ";" sizes "${sizes}")
    string(REPLACE "," ";" densities "${densities}")
    set(svg ${PROJECT_SOURCE_DIR}/resources/pictures/${name}.svg)
    set(boxes)
    foreach(size IN LISTS sizes)
      string(REPLACE "x" ";" wh "${size}")
      list(GET wh 0 w)
      list(GET wh 1 h)
      foreach(halves IN LISTS densities)
        # The device box rounds up, as the windows' pixmaps do.
        math(EXPR dw "(${w} * ${halves} + 1) / 2")
        math(EXPR dh "(${h} * ${halves} + 1) / 2")
        list(APPEND boxes ${dw}x${dh})
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES boxes)
    foreach(box IN LISTS boxes)
      string(REPLACE "x" ";" wh "${box}")
      list(GET wh 0 dw)
      list(GET wh 1 dh)
      set(png ${out_dir}/${name}-${box}.png)
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${QORVA_RSVG_CONVERT} --keep-aspect-ratio -w ${dw} -h ${dh} -o ${png} ${svg}
        DEPENDS ${svg}
        COMMENT "Rendering ${name}.svg at ${box}"
        VERBATIM)
      list(APPEND pngs ${png})
      string(APPEND qrc_text "    <file>pictures/${name}-${box}.png</file>\n")
    endforeach()
  endforeach()
  string(APPEND qrc_text "  </qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${qrc_text}")
  qt6_add_resources(sources ${qrc})
  target_sources(${target} PRIVATE ${sources} ${pngs})
endfunction()
