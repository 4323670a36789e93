#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Assembles the PIC16F628A beacon with gputils from the include files in
# FOLDER: talvor's PI4SYMBS.INC, corvane's FREQDATA.INC and, when FOLDER
# has one, CWIDENT.INC (else the one beside beacon.asm). Each include is
# first assembled alone and its data EEPROM bytes counted, so that one of
# the wrong size is refused with its name; then beacon.hex, beacon.cod
# and beacon.lst are written to OUTPUT (default FOLDER), and the data
# EEPROM's map and the memory used are shown.
#
#   assemble.sh [-o OUTPUT] FOLDER
set -eu

usage() {
  echo "usage: assemble.sh [-o OUTPUT] FOLDER" >&2
  exit 2
}

source_dir=$(cd "$(dirname "$0")" && pwd)
output=
while getopts o: option; do
  case $option in
    o) output=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || usage
folder=$1
[ -n "$output" ] || output=$folder
command -v gpasm >/dev/null || {
  echo "assemble.sh: gpasm not found; install gputils" >&2
  exit 1
}
mkdir -p "$output"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "assemble.sh: $*" >&2
  exit 1
}

# The data EEPROM bytes in an Intel HEX file of a PIC16: each byte is a
# 14-bit word (two bytes of the file) from word address 0x2100, byte
# address 0x4200.
eeprom_bytes() {
  awk '
    function hex(s,   i, n) {
      n = 0
      for (i = 1; i <= length(s); i++)
        n = n * 16 + index("0123456789ABCDEF", toupper(substr(s, i, 1))) - 1
      return n
    }
    /^:/ {
      count = hex(substr($0, 2, 2)); address = hex(substr($0, 4, 4))
      type = substr($0, 8, 2)
      if (type == "04") upper = hex(substr($0, 10, 4))
      if (type == "00" && upper == 0 && address >= 16896 && address < 17152)
        bytes += count / 2
    }
    END { print bytes + 0 }' "$1"
}

# The bytes one include puts in the data EEPROM, assembled alone; its
# errors, if any, are gpasm's.
include_bytes() {
  name=$1 dir=$2
  printf '        processor p16f628a\n        org 0x2100\n        #include "%s"\n        end\n' \
    "$name" >"$scratch/$name.asm"
  gpasm -I "$dir" -o "$scratch/$name.hex" "$scratch/$name.asm" \
    >"$scratch/$name.log" 2>&1 || {
    cat "$scratch/$name.log" >&2
    fail "$dir/$name does not assemble"
  }
  eeprom_bytes "$scratch/$name.hex"
}

[ -f "$folder/PI4SYMBS.INC" ] ||
  fail "no $folder/PI4SYMBS.INC: run talvor there with the beacon's message"
[ -f "$folder/FREQDATA.INC" ] ||
  fail "no $folder/FREQDATA.INC: run corvane --print --format asm --output $folder/FREQDATA.INC"
cw_dir=$source_dir
[ -f "$folder/CWIDENT.INC" ] && cw_dir=$folder

symbols=$(include_bytes PI4SYMBS.INC "$folder")
[ "$symbols" -eq 37 ] ||
  fail "$folder/PI4SYMBS.INC holds $symbols bytes, not the 37 of 146 PI4 symbols: run talvor for PI4 (not --mode jt4)"
words=$(include_bytes FREQDATA.INC "$folder")
[ "$words" -eq 32 ] ||
  fail "$folder/FREQDATA.INC holds $words bytes, not 8 tuning words of 4: write it with corvane --print --format asm"
grep -q '^FreqData' "$folder/FREQDATA.INC" ||
  fail "$folder/FREQDATA.INC has no FreqData line: write it with corvane --print --format asm"
cw=$(include_bytes CWIDENT.INC "$cw_dir")
[ "$cw" -ge 1 ] && [ "$cw" -le 58 ] ||
  fail "$cw_dir/CWIDENT.INC holds $cw characters; the data EEPROM has room for 1 to 58"

gpasm -I "$folder" -I "$source_dir" -o "$output/beacon.hex" \
  "$source_dir/beacon.asm" >"$scratch/beacon.log" 2>&1 || {
  cat "$scratch/beacon.log" >&2
  fail "beacon.asm does not assemble"
}
# gpasm writes the listing and the symbol file beside the hex file.
listing=$output/beacon.lst

# The RAM used: the two blocks of variables, up to their end labels.
symbol() {
  awk -v name="$1" '$1 == name { print $2 }' "$listing" | tail -n 1
}
bank0_end=$(symbol Bank0End)
shared_end=$(symbol SharedEnd)
ram=$(( (0x$bank0_end - 0x20) + (0x$shared_end - 0x70) ))
program=$(awk '/Program Memory Words Used:/ { print $5 }' "$listing" | tail -n 1)

message=$(sed -n "2s/.*Message data '\(.*\)'.*/\1/p" "$folder/PI4SYMBS.INC")
header=$(sed -n '1s/^FreqData *;\(.*\)$/\1/p' "$folder/FREQDATA.INC" | tr -d '\r')
text=$(sed -n 's/^[[:space:]]*de[[:space:]]*"\(.*\)".*/\1/p' "$cw_dir/CWIDENT.INC" | head -n 1)
used=$((37 + 32 + cw + 1))
printf 'PIC16F628A beacon: %s/beacon.hex\n' "$output"
printf 'data EEPROM (128 bytes):\n'
printf '  0x00-0x24  37 bytes  PI4SYMBS.INC  146 symbols of '\''%s'\''\n' "$message"
printf '  0x25-0x44  32 bytes  FREQDATA.INC  8 tuning words: %s\n' "$header"
printf '  0x45-0x%02X  %2d bytes  CWIDENT.INC   CW '\''%s'\'' and its end\n' \
  $((69 + cw)) $((cw + 1)) "$text"
printf '  0x%02X-0x7F  %2d bytes  free\n' "$used" $((128 - used))
printf 'program memory: %s of 2048 words; RAM: %d of 224 bytes\n' \
  "$program" "$ram"
