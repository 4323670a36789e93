#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command at a pseudo-terminal, which Wine needs to give a program
# a console, then prints what the command wrote. Standard input is kept
# open: at its end, script would type the terminal's end-of-file
# character into the program's console input.
#
#   run_at_terminal.sh LOG COMMAND...
set -eu
log=$1
shift
fifo=$(mktemp -u)
mkfifo "$fifo"
exec 3<>"$fifo"
rm -f "$fifo"
status=0
script -qec "$* >'$log' 2>&1" /dev/null <&3 >/dev/null || status=$?
cat "$log"
# A test program that dies (a console event can end it) may leave status
# 0 behind; only its own summary says that every test ran and passed.
if [ "$status" -eq 0 ] && ! grep -q '^\[  PASSED  \]' "$log"; then
  echo "run_at_terminal: the test program ended without its summary" >&2
  status=1
fi
exit "$status"
