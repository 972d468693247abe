# Builds the small project in upward_link/, whose lower library calls into the upper one, and
# passes only when the build fails on the lower library's link check, naming the symbol.
#   cmake -DSOURCE=<upward_link> -DBINARY=<folder> -DGENERATOR=<generator> -P link_check_test.cmake
file(REMOVE_RECURSE "${BINARY}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BINARY}" -G "${GENERATOR}"
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "link check test: the small project does not configure")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BINARY}" --target upper_link_check
  RESULT_VARIABLE upper_built OUTPUT_QUIET ERROR_QUIET)
if(NOT upper_built EQUAL 0)
  message(FATAL_ERROR "link check test: the upper library, which only reaches down, fails its check")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BINARY}" --target lower_link_check
  RESULT_VARIABLE lower_built OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(lower_built EQUAL 0 OR NOT output MATCHES "undefined reference to `upperWork\\(\\)'")
  message(FATAL_ERROR "link check test: the lower library reaches up and still links:\n${output}")
endif()
