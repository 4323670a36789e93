#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The JT4 half of the library on a simulated ATmega328P: for every message
# of jt4code's own test list and of the beacon table, the type and the
# symbols the controller sends must be those of the build machine's build
# and the type and the channel symbols of WSJT-X's jt4code, and the
# encoder must fit: at most 10 KiB of flash and at most 256 bytes of RAM
# (its static data and the most stack a call used) beyond the caller's
# 206-byte array.
#
#   jt4_avr_test.sh SIMAVR_UART LINES.elf HOST_LINES JT4CODE AVR_SIZE \
#     WITH.elf WITHOUT.elf MESSAGES.txt
set -eu

simavr_uart=$1 lines_elf=$2 host_lines=$3 jt4code=$4 avr_size=$5
with_elf=$6 without_elf=$7 messages=$8
flash_limit=10240
ram_limit=256

# shellcheck source=avr_common.sh
. "$(dirname "$0")/avr_common.sh"

# jt4code -t lists its messages in columns 6 to 27; an empty line ends
# the controller's input.
{
  "$jt4code" -t | sed -n '3,$p' | cut -c6-27 | sed 's/ *$//'
  grep -v '^#' "$messages"
  echo
} >"$work/input.txt"
count=$(($(wc -l <"$work/input.txt") - 1))
[ "$count" -ge 60 ] || fail "only $count messages"

"$simavr_uart" atmega328p 16000000 "$lines_elf" "$work/avr.txt" \
  "$work/input.txt"
"$host_lines" <"$work/input.txt" >"$work/host.txt"
sed '$d' "$work/avr.txt" >"$work/avr_lines.txt"
if ! cmp "$work/host.txt" "$work/avr_lines.txt"; then
  diff "$work/host.txt" "$work/avr_lines.txt" || true
  fail "the controller and the build machine send different symbols"
fi

# Each message takes four lines: the message in single quotes, "type N",
# its symbols and its bytes.
compared=0
line=1
total=$(wc -l <"$work/avr_lines.txt")
while [ "$line" -le "$total" ]; do
  message=$(sed -n "${line}s/^'\(.*\)'\$/\1/p" "$work/avr_lines.txt")
  type=$(sed -n "$((line + 1))s/^type //p" "$work/avr_lines.txt")
  symbols=$(sed -n "$((line + 2))p" "$work/avr_lines.txt")
  expected=$("$jt4code" "$message" | sed -n '/^Channel symbols/,$p' |
    sed 1d | tr -d ' \n')
  expected_type=$("$jt4code" "$message" | sed -n '3s/.* \([0-9]\): .*/\1/p')
  if [ "$type" != "$expected_type" ] || [ "$symbols" != "$expected" ]; then
    fail "'$message': type $type and symbols $symbols," \
      "jt4code: type $expected_type and symbols $expected"
  fi
  compared=$((compared + 1))
  line=$((line + 4))
done
[ "$compared" -eq "$count" ] || fail "$compared of $count messages compared"
echo "$compared messages: the same type and symbols on the controller," \
  "on the build machine and from jt4code"

check_size jt4
exit "$failed"
