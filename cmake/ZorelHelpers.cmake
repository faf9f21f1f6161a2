# Shared build helpers: one static library per source folder, one test
# program per test folder, one fuzzer per fuzz source.

set(ZOREL_WARNINGS -Wall -Wextra -Werror)

# zorel_library(<name> [DEPENDS <targets>...])
# Builds every *.cc of the calling folder (not its sub-folders) into the
# static library zorel_<name>. Headers are included by their path from the
# repository root ("files/databuf.h").
function(zorel_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  if(NOT sources)
    # A folder whose module is still headers only.
    add_library(zorel_${name} INTERFACE)
    target_include_directories(zorel_${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(zorel_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(zorel_${name} STATIC ${sources})
  target_include_directories(zorel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(zorel_${name} PRIVATE ${ZOREL_WARNINGS})
  target_link_libraries(zorel_${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# zorel_tests(<folder> LIBS <targets>... [FIXTURE <name>])
# Builds every *.cc of tests/<folder> into test_<folder> and registers
# its cases with CTest; with FIXTURE, each case runs after that CTest
# fixture has been set up.
function(zorel_tests folder)
  cmake_parse_arguments(ARG "" "FIXTURE" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target test_${folder})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ZOREL_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} zorel_testsupport
                        GTest::gtest GTest::gtest_main)
  set(fixture)
  if(ARG_FIXTURE)
    set(fixture FIXTURES_REQUIRED ${ARG_FIXTURE})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "LC_ALL=C" ${fixture})
endfunction()
