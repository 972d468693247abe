# tarnwick_link_check(LIBRARY): a program made of every object of LIBRARY and of what LIBRARY links,
# built with everything else. A library that uses a symbol of a layer above the ones it links leaves
# that symbol undefined and fails the build.
function(tarnwick_link_check library)
  add_executable(${library}_link_check ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_check.cpp)
  target_link_libraries(${library}_link_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  if(TARNWICK_FUZZ)
    target_link_options(${library}_link_check PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
