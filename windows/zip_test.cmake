# SPDX-License-Identifier: GPL-3.0-or-later
# Unpacks the Windows zip into a fresh folder, checks what it holds, runs
# corvane's --print cases against the programs in it and talvor with a
# message, all under Wine.
#   cmake -DZIP=... -DWORK=... -DWINE=... -DPRINT_TEST=... -DEXPECTED=...
#         -P zip_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked ${WORK}/run)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP}
  WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()

file(GLOB held RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
list(SORT held)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT held STREQUAL expected)
  message(FATAL_ERROR "the zip holds ${held}, not ${expected}")
endif()
foreach(text README.txt LICENSE.txt talvor.txt corvane.txt)
  if(EXISTS ${WORK}/unpacked/${text})
    # As hex, one byte to a word: file(READ) as text drops CRs.
    file(READ ${WORK}/unpacked/${text} content HEX)
    string(REGEX REPLACE "(..)" "\\1 " bytes "${content}")
    string(REPLACE "0d 0a " "" bytes "${bytes}")
    string(FIND "${bytes}" "0a " bare)
    if(NOT bare EQUAL -1)
      message(FATAL_ERROR "${text} has a line end without CR")
    endif()
  endif()
endforeach()

# Wine sees the Unix root as drive Z:.
string(REPLACE "/" "\\" windows_folder "Z:${WORK}/unpacked")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env CORVANE_PROGRAM_DIR=${windows_folder}
    ${WINE} ${PRINT_TEST}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
  TIMEOUT 240)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "corvane from the zip:\n${output}")
endif()

execute_process(COMMAND ${WINE} ${WORK}/unpacked/talvor.exe PI4 TEST
  WORKING_DIRECTORY ${WORK}/run INPUT_FILE /dev/null
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
  TIMEOUT 60)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/run/PI4SYMBS.INC)
  message(FATAL_ERROR "talvor from the zip (status ${status}):\n${output}")
endif()
file(SIZE ${WORK}/run/PI4SYMBS.INC size)
if(NOT size EQUAL 357)
  message(FATAL_ERROR "talvor from the zip wrote ${size} bytes, not 357")
endif()
# Every talvor example of README.txt runs as it stands, and --help names
# the manual that the zip holds.
file(STRINGS ${WORK}/unpacked/README.txt examples REGEX "^ +\\.\\\\talvor ")
list(LENGTH examples count)
if(count LESS 3)
  message(FATAL_ERROR "README.txt shows ${count} talvor examples")
endif()
foreach(example ${examples})
  string(REGEX REPLACE "^ +\\.\\\\talvor (.*[^\r])\r?$" "\\1" words
    "${example}")
  separate_arguments(words UNIX_COMMAND "${words}")
  execute_process(COMMAND ${WINE} ${WORK}/unpacked/talvor.exe ${words}
    WORKING_DIRECTORY ${WORK}/run INPUT_FILE /dev/null
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
    TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "README.txt's '${example}' (status ${status}):\n${output}")
  endif()
  if(words STREQUAL "--help")
    string(FIND "${output}" "See talvor.txt" at)
    if(at EQUAL -1 OR NOT EXISTS ${WORK}/unpacked/talvor.txt)
      message(FATAL_ERROR "--help names no manual in the zip:\n${output}")
    endif()
  endif()
endforeach()
# Every corvane example runs as it stands too, as "corvane" runs it at
# the prompt: corvane.com, the console twin.
file(STRINGS ${WORK}/unpacked/README.txt examples REGEX "^ +\\.\\\\corvane ")
list(LENGTH examples count)
if(count LESS 3)
  message(FATAL_ERROR "README.txt shows ${count} corvane examples")
endif()
foreach(example ${examples})
  string(REGEX REPLACE "^ +\\.\\\\corvane (.*[^\r])\r?$" "\\1" words
    "${example}")
  separate_arguments(words UNIX_COMMAND "${words}")
  execute_process(COMMAND ${WINE} ${WORK}/unpacked/corvane.com ${words}
    WORKING_DIRECTORY ${WORK}/run INPUT_FILE /dev/null
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
    TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "README.txt's '${example}' (status ${status}):\n${output}")
  endif()
endforeach()
message(STATUS "both programs ran from ${ZIP}")
