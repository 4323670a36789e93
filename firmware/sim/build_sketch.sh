#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds an Arduino sketch for an ATmega328P at 16 MHz with avr-gcc alone,
# as the Arduino IDE would but without its core: the .ino as C++, each
# .c and .cpp file beside it, and the BeaconEncoder library, linked so that
# what is not called is dropped. Prints the flash and RAM the program
# takes (avr-size's text + data, and data + bss).
#
#   build_sketch.sh SKETCH_FOLDER OUTPUT.elf [FLAG...]
#
# FLAGs go to every compiler run, such as -DBEACON_JT4 or -Werror; one
# with spaces stays one word (-DBEACON_CW='"PI4ABC JO22"').
set -eu
if [ $# -lt 2 ]; then
  echo "usage: build_sketch.sh SKETCH_FOLDER OUTPUT.elf [FLAG...]" >&2
  exit 2
fi
sketch=$(cd "$1" && pwd)
output=$2
shift 2
library=$(cd "$(dirname "$0")/../BeaconEncoder/src" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sources=$(ls "$sketch"/*.ino 2>/dev/null || true)
if [ -z "$sources" ]; then
  echo "build_sketch.sh: no .ino file in $sketch" >&2
  exit 1
fi
for source in "$sketch"/*.ino "$sketch"/*.c "$sketch"/*.cpp "$library"/*.c; do
  [ -f "$source" ] || continue
  case "$source" in
    *.c) set -- avr-gcc -std=gnu11 "$@" ;;
    *) set -- avr-g++ -std=gnu++17 -fno-exceptions -fno-rtti -x c++ "$@" ;;
  esac
  "$@" -mmcu=atmega328p -DF_CPU=16000000UL -Os -Wall -Wextra \
    -ffunction-sections -fdata-sections -I"$library" -I"$sketch" \
    -c "$source" -o "$work/$(basename "$source").o"
  # Back to the FLAGs alone: drop the compiler and its language words.
  case "$source" in
    *.c) shift 2 ;;
    *) shift 6 ;;
  esac
done
avr-gcc -mmcu=atmega328p -Os -Wl,--gc-sections "$work"/*.o -o "$output"
avr-size "$output" | awk 'NR == 2 {
  printf "flash %d bytes of 32768, RAM %d bytes of 2048 (static)\n",
    $1 + $2, $2 + $3 }'
