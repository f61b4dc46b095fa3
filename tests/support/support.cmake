# The test kit: the event-loop runner, the fixed clock, temporary directories and the
# test church server. It needs only the core layer. The tests include it, and so do the
# benchmarks, whose church server runs it in a process of its own.
include_guard(GLOBAL)
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
find_package(GTest REQUIRED)
file(GLOB_RECURSE SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
list(FILTER SUPPORT_SOURCES EXCLUDE REGEX "test_main\\.cpp$")
add_library(solvendara_test_support STATIC ${SUPPORT_SOURCES})
target_include_directories(solvendara_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(solvendara_test_support PUBLIC solvendara_core Qt6::HttpServer Qt6::Test GTest::gtest GTest::gmock)
target_precompile_headers(solvendara_test_support PRIVATE ${SOLVENDARA_PRECOMPILED} <gtest/gtest.h>)
