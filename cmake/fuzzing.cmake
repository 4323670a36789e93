# SPDX-License-Identifier: GPL-3.0-or-later
# libFuzzer targets, in a clang build of their own; only the `fuzzers`
# target is meant to be built there.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (CXX=clang++)")
endif()
add_custom_target(fuzzers)

# add_fuzz_targets(PROGRAM NAMES name... LIBRARIES lib...)
#
# One libFuzzer target PROGRAM_NAME_fuzz from NAME_fuzz.cc for each name,
# part of `fuzzers`. The libraries under test are instrumented by their
# own CMake file, since what coverage steers a fuzzer best differs.
function(add_fuzz_targets program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NAMES;LIBRARIES")
  foreach(name IN LISTS arg_NAMES)
    set(target ${program}_${name}_fuzz)
    add_executable(${target} ${name}_fuzz.cc)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    add_dependencies(fuzzers ${target})
  endforeach()
endfunction()
