include(GoogleTest)

# korvan_tests(<name> <sources...> LIBS <libs...>): the one GoogleTest program of a folder.
function(korvan_tests name)
  cmake_parse_arguments(KT "" "" "LIBS" ${ARGN})
  add_executable(${name} ${KT_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${KT_LIBS} GTest::gtest GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM korvan_tests_pch)
  # The build folder (where app/Korvan.RSR lies) and the folder's fixtures, for tests
  # that read them.
  target_compile_definitions(${name} PRIVATE
    KORVAN_BUILD_DIR="${CMAKE_BINARY_DIR}" KORVAN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # Tests may read the program's resource file: build it first.
  add_dependencies(${name} korvan_resources)
  # The code under test keeps the build's optimisation; the test bodies themselves,
  # long runs of assertion macros, compile a third faster with only -Og's.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT KORVAN_FUZZ)
    target_compile_options(${name} PRIVATE -Og)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KORVAN_BUILD=${CMAKE_BINARY_DIR}")
  # The program once more, run whole in one process: no test may depend on which tests ran
  # before it there. A high cost starts these long runs first when tests run in parallel;
  # the time allowed is a whole program's, longer than a test's (the sanitizer build runs
  # the largest for over a quarter of an hour).
  add_test(NAME ${name}.Whole COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name}.Whole PROPERTIES ENVIRONMENT "KORVAN_BUILD=${CMAKE_BINARY_DIR}" COST 10000
    TIMEOUT 3600 LABELS whole)
endfunction()

# korvan_tests_pch(): GoogleTest and the standard headers most tests include, compiled once
# as a precompiled header that every test program reuses (its flags are the test programs').
function(korvan_tests_pch)
  file(WRITE ${CMAKE_BINARY_DIR}/korvan_tests_pch.cpp "")
  add_library(korvan_tests_pch OBJECT ${CMAKE_BINARY_DIR}/korvan_tests_pch.cpp)
  target_link_libraries(korvan_tests_pch PRIVATE GTest::gtest)
  target_precompile_headers(korvan_tests_pch PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdio> <cstring> <filesystem> <fstream> <functional>
    <memory> <sstream> <string> <vector>)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT KORVAN_FUZZ)
    target_compile_options(korvan_tests_pch PRIVATE -Og)
  endif()
endfunction()

# korvan_library(<name> [UNITY_TESTS] DEPS <libs...>): the folder's sources as one static
# library, and its tests/ folder (when present) as one test program. The library's sources
# compile KORVAN_UNITY_BATCH to a unit, so the sources of one folder share no file-local
# names (anonymous namespaces, statics, file-scope constants and macros); a source that
# cannot share a unit is marked with SKIP_UNITY_BUILD_INCLUSION in the folder's CMakeLists.txt. UNITY_TESTS compiles
# the test files eight to a unit, which takes a third of the time (the headers are read
# once per unit); it needs test files that share no file-local names.
function(korvan_library name)
  cmake_parse_arguments(KL "UNITY_TESTS" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC ${KL_DEPS})
    if(KORVAN_UNITY_BATCH GREATER 0)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                            UNITY_BUILD_BATCH_SIZE ${KORVAN_UNITY_BATCH})
    endif()
    # Each function in its own section, so that a program linking a few functions of a
    # combined unit can drop the rest (and the shared libraries only they call).
    target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
  else()
    add_library(${name} INTERFACE)    # headers only, so far
    target_link_libraries(${name} INTERFACE ${KL_DEPS})
  endif()
  file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tsrcs)
    korvan_tests(${name}_tests ${tsrcs} LIBS ${name} ${KL_TEST_DEPS})
    if(KL_UNITY_TESTS)
      set_target_properties(${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
  endif()
endfunction()

# Adds every child folder that has a CMakeLists.txt, in name order.
function(korvan_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# korvan_interpreted_tests(<test program>): its tests once more with the block-code
# machine's interpreter alone (no translation to host code), named Interpreted.*.
function(korvan_interpreted_tests target)
  gtest_discover_tests(${target} TEST_PREFIX "Interpreted." DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KORVAN_INTERPRET=1;KORVAN_BUILD=${CMAKE_BINARY_DIR}")
endfunction()
