# SPDX-License-Identifier: GPL-3.0-or-later
# A manual page as plain UTF-8 text with CR LF line ends, for Notepad:
#   cmake -DGROFF=... -DPAGE=talvor.1 -DTEXT=talvor.txt -P manual_text.cmake
# No hyphenation, no bold or underline by overstriking.
execute_process(COMMAND ${GROFF} -man -Tutf8 -rHY=0 -ww -P-c -P-b -P-u ${PAGE}
  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff could not format ${PAGE}:\n${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
