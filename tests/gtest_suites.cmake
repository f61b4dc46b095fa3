# One ctest entry per GoogleTest suite of a program, found when ctest runs (as
# gtest_discover_tests' PRE_TEST mode does): `<program> --gtest_filter=<Suite>.*`.
#
# A sanitizer-built program spends about a second starting and stopping (AddressSanitizer
# registers the two million check-site records UBSan leaves, LeakSanitizer scans them at
# exit), which a process per test paid some 1,200 times a run. A suite's tests share a
# fixture and now a process; each still runs with every sanitizer, and a leak or a crash
# fails its suite's entry, whose output names the test.
#
# solvendara_discover_suites(<target> [TIMEOUT_PER_TEST <s>] [MAX_TIMEOUT <s>])
# Sets <target>_TESTS for ctest_environment.cmake, as gtest_discover_tests does.

function(solvendara_discover_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT_PER_TEST;MAX_TIMEOUT" "")
  if(NOT arg_TIMEOUT_PER_TEST)
    set(arg_TIMEOUT_PER_TEST 300)
  endif()
  if(NOT arg_MAX_TIMEOUT)
    set(arg_MAX_TIMEOUT 1500)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR})
  set(include_file ${dir}/${target}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(SOLVENDARA_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(SOLVENDARA_SUITES_TARGET [==[${target}]==])
set(SOLVENDARA_SUITES_LIST [==[${dir}/${target}_suites.cmake]==])
set(SOLVENDARA_SUITES_WORKDIR [==[${dir}]==])
set(SOLVENDARA_SUITES_PER_TEST ${arg_TIMEOUT_PER_TEST})
set(SOLVENDARA_SUITES_MAX ${arg_MAX_TIMEOUT})
include([==[${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_suites_list.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
