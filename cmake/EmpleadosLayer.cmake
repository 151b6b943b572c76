# empleados_layer(<target> <STATIC|OBJECT> FOLDERS <folder>... SOURCES <file>... [LINK <target>...])
#
# One layer of the program: a library with an explicit list of sources that
# links only the layers under it. Its include path holds its own folders of
# src/ (linked into the build folder) and, through the layers it links,
# theirs: nothing else. So `#include "ui/Unit1.h"` in a lower layer does not
# compile, and a new upward include is caught by the build itself.
set(EMPLEADOS_SRC ${CMAKE_CURRENT_LIST_DIR}/../src)
get_filename_component(EMPLEADOS_SRC ${EMPLEADOS_SRC} ABSOLUTE)

function(empleados_layer target kind)
  cmake_parse_arguments(LAYER "" "" "FOLDERS;SOURCES;LINK" ${ARGN})
  add_library(${target} ${kind} ${LAYER_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${root})
  foreach(folder ${LAYER_FOLDERS})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${EMPLEADOS_SRC}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${LAYER_LINK})
endfunction()
