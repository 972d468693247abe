# Reads every source of the tree at ROOT and fails, naming the file and the include, when a folder
# under src/ or tools/tkmtool/ includes a folder above it, or when host/ is included from anywhere
# but host/ itself (where the entry point lives), the tests and the benchmarks that measure the host.
#   cmake -DROOT=<tree> -P layering_check.cmake

# The folders of tkmtool and then of src/, top first. Each may include only itself and the folders
# after it.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/layers.cmake)
set(layers ${tkmtool_layers} ${tarnwick_layers})

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "layering_check: ROOT is not set")
endif()

function(layer_rank folder out)
  list(FIND layers "${folder}" rank)
  set(${out} ${rank} PARENT_SCOPE)
endfunction()

set(violations "")
set(sources "")
foreach(top src tools tests bench fuzz)
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
  list(APPEND sources ${found})
endforeach()
foreach(source IN LISTS sources)
  set(own_rank -1)
  if(source MATCHES "^(src|tools/tkmtool)/([^/]+)/")
    layer_rank("${CMAKE_MATCH_2}" own_rank)
    if(own_rank EQUAL -1)
      list(APPEND violations "${source}: the folder ${CMAKE_MATCH_1}/${CMAKE_MATCH_2} has no place in the layers")
      continue()
    endif()
  endif()
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    string(REGEX REPLACE "/.*" "" folder "${included}")
    layer_rank("${folder}" rank)
    if(rank EQUAL -1)
      continue()  # not a folder of the layers (support/, a tool's own folder)
    endif()
    if(own_rank GREATER -1 AND rank LESS own_rank)
      list(APPEND violations "${source}: includes \"${included}\", a folder above its own")
    elseif(folder STREQUAL "host" AND own_rank EQUAL -1 AND NOT source MATCHES "^(tests|bench)/")
      list(APPEND violations "${source}: includes \"${included}\", but only the entry point and the tests use host/")
    endif()
  endforeach()
endforeach()

if(violations)
  list(JOIN layers " -> " order)
  foreach(violation IN LISTS violations)
    message("layering: ${violation}")
  endforeach()
  message(FATAL_ERROR "layering: the order, top first, is ${order}")
endif()
