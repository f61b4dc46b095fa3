# Read by ctest (tests/CMakeLists.txt names it among the directory's test include files).
#
# gtest_discover_tests flattens its PROPERTIES into the script it generates, so a list value
# such as ENVIRONMENT would keep only its first entry. The discovered tests get the
# environment here instead, as a whole, and the programs are listed under it as well (a GUI
# test program cannot even start without QT_QPA_PLATFORM).
#
# solvendara_enter_test_environment(): runs before the listing; sets every entry of
# SOLVENDARA_TEST_ENV in ctest's own environment and remembers what was there.
# solvendara_leave_test_environment(<program>...): runs after it; gives every test the
# programs' listing found the ENVIRONMENT property and puts ctest's environment back, so
# what a test sees comes from its property alone.

function(solvendara_split_entry entry name_var value_var)
  string(FIND "${entry}" "=" eq)
  if(eq LESS 1)
    message(FATAL_ERROR "test environment: \"${entry}\" is no NAME=value")
  endif()
  string(SUBSTRING "${entry}" 0 ${eq} name)
  math(EXPR start "${eq} + 1")
  string(SUBSTRING "${entry}" ${start} -1 value)
  set(${name_var} "${name}" PARENT_SCOPE)
  set(${value_var} "${value}" PARENT_SCOPE)
endfunction()

macro(solvendara_enter_test_environment)
  foreach(solvendara_entry IN LISTS SOLVENDARA_TEST_ENV)
    solvendara_split_entry("${solvendara_entry}" solvendara_name solvendara_value)
    if(DEFINED ENV{${solvendara_name}})
      set(solvendara_saved_${solvendara_name} "$ENV{${solvendara_name}}")
    else()
      unset(solvendara_saved_${solvendara_name})
    endif()
    set(ENV{${solvendara_name}} "${solvendara_value}")
  endforeach()
endmacro()

macro(solvendara_leave_test_environment)
  foreach(solvendara_program ${ARGN})
    # Unset when the program is not built yet: then ctest shows it as not built.
    if(NOT "${${solvendara_program}_TESTS}" STREQUAL "")
      set_tests_properties(${${solvendara_program}_TESTS} PROPERTIES ENVIRONMENT "${SOLVENDARA_TEST_ENV}")
    endif()
  endforeach()
  foreach(solvendara_entry IN LISTS SOLVENDARA_TEST_ENV)
    solvendara_split_entry("${solvendara_entry}" solvendara_name solvendara_value)
    if(DEFINED solvendara_saved_${solvendara_name})
      set(ENV{${solvendara_name}} "${solvendara_saved_${solvendara_name}}")
    else()
      unset(ENV{${solvendara_name}})
    endif()
  endforeach()
endmacro()
