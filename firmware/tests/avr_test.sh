#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The PI4 half of the library on a simulated ATmega328P: the symbols and
# bytes it sends over the UART for a table of messages must be those of
# the build machine's build of the library and those of talvor's include
# file, and
# it must fit the smallest controller a beacon builder would use: at most
# 2 KiB of flash, and at most 64 bytes of RAM (its static data and the
# most stack a call used) beyond the caller's 146-byte array.
#
#   avr_test.sh SIMAVR_UART TABLE.elf HOST_TABLE TALVOR AVR_SIZE \
#     WITH.elf WITHOUT.elf
set -eu

simavr_uart=$1 table_elf=$2 host_table=$3 talvor=$4 avr_size=$5
with_elf=$6 without_elf=$7
flash_limit=2048
ram_limit=64

# shellcheck source=avr_common.sh
. "$(dirname "$0")/avr_common.sh"

"$simavr_uart" atmega328p 16000000 "$table_elf" "$work/avr.txt"
"$host_table" >"$work/host.txt"

# The controller's last line gives the stack figures; the rest must equal
# the build machine's output byte for byte.
sed '$d' "$work/avr.txt" >"$work/avr_symbols.txt"
if ! cmp "$work/host.txt" "$work/avr_symbols.txt"; then
  diff "$work/host.txt" "$work/avr_symbols.txt" || true
  fail "the controller and the build machine send different symbols"
fi

# Each message takes seven lines: the message in single quotes, its
# symbols, and the five "de" lines of its bytes. talvor's include file has
# the same "de" lines after its comment lines (96 bytes), in CR LF lines.
blocks=$(($(wc -l <"$work/host.txt") / 7))
[ "$blocks" -ge 4 ] || fail "only $blocks messages in the table"
mkdir "$work/run"
block=0
while [ "$block" -lt "$blocks" ]; do
  first=$((7 * block + 1))
  message=$(sed -n "${first}s/^'\(.*\)'\$/\1/p" "$work/avr_symbols.txt")
  sed -n "$((first + 2)),$((first + 6))p" "$work/avr_symbols.txt" \
    >"$work/avr_lines.txt"
  (cd "$work/run" && "$talvor" "$message" </dev/null >/dev/null)
  { tail -c +97 "$work/run/PI4SYMBS.INC" | tr -d '\r'; echo; } \
    >"$work/talvor_lines.txt"
  if ! cmp -s "$work/avr_lines.txt" "$work/talvor_lines.txt"; then
    diff "$work/talvor_lines.txt" "$work/avr_lines.txt" || true
    fail "the controller and talvor differ for '$message'"
  fi
  block=$((block + 1))
done
echo "$blocks messages: the same symbols on the controller, on the build" \
  "machine and in talvor's include file"

check_size pi4
exit "$failed"
