# pl_add_library(name SOURCES ... LIBS ...): a static library of the tree, its folder's parent on the include path
function(pl_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# pl_add_test(name SOURCES ... LIBS ...): one GoogleTest executable; its cases run in parallel under CTest,
# offscreen, named "<executable>.<suite>.<case>". Every test links the test doubles (tests/support/doubles).
function(pl_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} pl_test_doubles GTest::gmock GTest::gtest)
  if(NOT "pl_test_main" IN_LIST A_LIBS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELLORIN_PROGRAM_DIR=${PELLORIN_PROGRAM_DIR}"
               TIMEOUT 120)
endfunction()
