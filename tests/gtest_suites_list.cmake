# Read by ctest through a program's <target>_suites_include.cmake (gtest_suites.cmake): lists
# the program's suites again when the program is newer than the last listing, then adds them.
if(NOT EXISTS "${SOLVENDARA_SUITES_PROGRAM}")
  # Not built yet: one entry that fails for that reason alone.
  add_test("${SOLVENDARA_SUITES_TARGET}_NOT_BUILT" "${SOLVENDARA_SUITES_PROGRAM}")
  set(${SOLVENDARA_SUITES_TARGET}_TESTS "${SOLVENDARA_SUITES_TARGET}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${SOLVENDARA_SUITES_LIST}" OR NOT "${SOLVENDARA_SUITES_LIST}" IS_NEWER_THAN "${SOLVENDARA_SUITES_PROGRAM}")
  execute_process(COMMAND "${SOLVENDARA_SUITES_PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${SOLVENDARA_SUITES_WORKDIR}" TIMEOUT 120
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${SOLVENDARA_SUITES_PROGRAM} could not list its tests (${rc}):\n${errors}")
  endif()
  # Suites stand at the line's start ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."),
  # their tests below them indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  set(count 0)
  macro(solvendara_suite_done)
    if(NOT suite STREQUAL "" AND count GREATER 0)
      math(EXPR timeout "${count} * ${SOLVENDARA_SUITES_PER_TEST}")
      if(timeout GREATER SOLVENDARA_SUITES_MAX)
        set(timeout ${SOLVENDARA_SUITES_MAX})
      endif()
      string(APPEND script
        "add_test([==[${suite}]==] [==[${SOLVENDARA_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==] --gtest_also_run_disabled_tests)\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${SOLVENDARA_SUITES_WORKDIR}]==] TIMEOUT ${timeout} COST ${count})\n"
        "list(APPEND ${SOLVENDARA_SUITES_TARGET}_TESTS [==[${suite}]==])\n")
    endif()
  endmacro()
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      solvendara_suite_done()
      set(suite "${CMAKE_MATCH_1}")
      set(count 0)
    elseif(line MATCHES "^  [^ ]")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  solvendara_suite_done()
  file(WRITE "${SOLVENDARA_SUITES_LIST}" "set(${SOLVENDARA_SUITES_TARGET}_TESTS \"\")\n${script}")
endif()
include("${SOLVENDARA_SUITES_LIST}")
