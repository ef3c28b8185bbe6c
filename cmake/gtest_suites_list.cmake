# Run by lunsen_gtest_suites (cmake/gtest_suites.cmake) after a test program
# is built: writes to `out` one add_test per test suite the program lists.
# Arguments: exe, out, label, workdir.
execute_process(COMMAND ${exe} --gtest_list_tests
                OUTPUT_VARIABLE listed RESULT_VARIABLE status TIMEOUT 120
                WORKING_DIRECTORY ${workdir})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${exe} --gtest_list_tests failed (${status}):\n${listed}")
endif()

# gtest's summary when the suite's cases were all skipped: no case passed, and
# the skipped cases are the last lines (a failed case is listed after them).
set(all_skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$")

set(script "")
string(REPLACE "\n" ";" lines "${listed}")
foreach(line IN LISTS lines)
  # Suite lines start at the margin ("Suite." or "Prefix/Suite/0.  # TypeParam
  # = ..."); case lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    string(APPEND script
      "add_test([==[${suite}]==] [==[${exe}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${label}]==]"
      " WORKING_DIRECTORY [==[${workdir}]==] SKIP_REGULAR_EXPRESSION [==[${all_skipped}]==])\n")
  endif()
endforeach()
file(WRITE ${out} "${script}")
