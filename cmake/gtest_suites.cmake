# Registers a GoogleTest program with ctest as one test per test suite (all
# its cases in one process, `--gtest_filter=Suite.*`), not one per case: most
# cases take a few milliseconds, and starting a process for each (the CLI
# tests' programs load OpenImageIO's libraries, the sanitizer builds their
# runtime) cost more than the cases themselves.
#
# lunsen_gtest_suites(TARGET LABEL): the suites are listed after each build
# of TARGET (as gtest_discover_tests lists cases) into a file that ctest
# reads.
#
# A suite counts as skipped only when every case in it was skipped and none
# failed: gtest's summary then ends with the list of skipped cases.
function(lunsen_gtest_suites target label)
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D exe=$<TARGET_FILE:${target}> -D out=${listing} -D label=${label}
            -D workdir=${CMAKE_CURRENT_BINARY_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/gtest_suites_list.cmake
    BYPRODUCTS ${listing}
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${listing}\")\n"
    "  include(\"${listing}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
