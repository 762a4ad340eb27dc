# peelora_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABEL unit|scene|e2e|postgres])
# One GoogleTest executable; ctest runs every case in its own process, so static state starts fresh.
# The label (default unit) lets `ctest -L e2e` pick a set; tools tests are labelled `tools`.
if(PEELORA_TESTS)
  enable_testing()
  include(GoogleTest)
endif()

function(peelora_add_test name)
  if(NOT PEELORA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    # One value per property: the discovery script flattens lists, which would shift the pairs.
    PROPERTIES LABELS ${ARG_LABEL}
               ENVIRONMENT "PEELORA_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "PEELORA_BINARY_DIR=set:${CMAKE_BINARY_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# peelora_add_bench(NAME SOURCES a.cpp LIBS lib1)
function(peelora_add_bench name)
  if(NOT PEELORA_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
