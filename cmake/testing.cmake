# SPDX-License-Identifier: GPL-3.0-or-later
# What the tests and benchmarks need, included only when BUILD_TESTING is
# on, so that a packager's build looks for none of it.

if(CMAKE_CROSSCOMPILING)
  # No GoogleTest is installed for the target; Debian ships its sources,
  # built here with the target's compiler.
  set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest sources for a cross build")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
    EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
  # The benchmarks measure this machine; a cross build has none.
  find_package(benchmark QUIET)
endif()
include(GoogleTest)

# add_gtest_program(NAME SOURCES file... [LIBRARIES lib...]
#                   [DEFINITIONS def...] [DEPENDS target...] [ARGS arg...])
#
# A GoogleTest program linked with gtest_main, and its tests. Natively each
# test case is a CTest test of its own. Under a cross build the program is
# one test: each start of the emulator (Wine) costs more than the cases it
# would run. DEPENDS names targets the tests run, such as the program under
# test; ARGS go to every run of the test program.
# The names of value-parameterized cases are their generated names or
# indexes, without the printed values: those print bytes of padding and
# pointers, which change from build to build.
function(add_gtest_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" ""
    "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS;ARGS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} GTest::gtest_main)
  # GoogleTest's INSTANTIATE_TEST_SUITE_P declares an `info` of its own
  # around the name generator's.
  target_compile_options(${name} PRIVATE -Wno-shadow)
  if(arg_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} ${arg_ARGS})
  else()
    gtest_discover_tests(${name} NO_PRETTY_VALUES EXTRA_ARGS ${arg_ARGS})
  endif()
endfunction()

# add_benchmark_program(NAME SOURCES file... [LIBRARIES lib...])
#
# A Google Benchmark program, built when Google Benchmark is installed; no
# CTest test, since its figures are read by tools/bench/run.sh.
function(add_benchmark_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES}
    benchmark::benchmark_main)
endfunction()
