#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# assemble.sh with the files talvor and corvane write: it assembles the
# beacon and shows the data EEPROM's map, and it refuses each include of
# the wrong kind or size, naming it.
#
#   assemble_test.sh ASSEMBLE_SH TALVOR CORVANE
set -u
assemble=$1 talvor=$2 corvane=$3
# The cases run in their own folders.
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
talvor=$(absolute "$talvor") corvane=$(absolute "$corvane")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

# A folder with a good pair of includes.
good() {
  mkdir -p "$work/$1"
  "$talvor" --output "$work/$1/PI4SYMBS.INC" PI4 TEST >/dev/null &&
    "$corvane" --print --format asm --output "$work/$1/FREQDATA.INC" \
      --fout 432.4 --mult 16 --fref 125 --mode PI4 2>>"$work/corvane.txt"
}

good ok
if sh "$assemble" -o "$work/ok/out" "$work/ok" >"$work/ok.txt" 2>&1; then
  for line in "0x00-0x24  37 bytes  PI4SYMBS.INC  146 symbols of 'PI4 TEST'" \
    "0x25-0x44  32 bytes  FREQDATA.INC  8 tuning words: Direct Freq Gen   JT4PI4   Ref 125.0MHz" \
    "0x45-0x51  13 bytes  CWIDENT.INC   CW 'PI4TEST JO65' and its end" \
    "0x52-0x7F  46 bytes  free"; do
    grep -qF "$line" "$work/ok.txt" || fail "the map lacks '$line'"
  done
  [ -s "$work/ok/out/beacon.hex" ] || fail "no beacon.hex"
  usage=$(grep '^program memory:' "$work/ok.txt")
  words=$(echo "$usage" | sed -n 's/^program memory: \([0-9]*\) of 2048 words.*/\1/p')
  ram=$(echo "$usage" | sed -n 's/.*RAM: \([0-9]*\) of 224 bytes$/\1/p')
  if [ -z "$words" ] || [ -z "$ram" ]; then
    fail "no memory figures: '$usage'"
  elif [ "$words" -gt 1024 ] || [ "$ram" -gt 112 ]; then
    fail "more than half the 16F628A's flash or RAM: $usage"
  fi
  cat "$work/ok.txt"
else
  fail "the programs' own files were refused:"
  cat "$work/ok.txt"
fi

# The folder's own CWIDENT.INC comes before the one beside beacon.asm.
good cw
printf '        de      "DL0ABC/B JO62"\r\n' >"$work/cw/CWIDENT.INC"
sh "$assemble" "$work/cw" >"$work/cw.txt" 2>&1 &&
  grep -qF "0x45-0x52  14 bytes  CWIDENT.INC   CW 'DL0ABC/B JO62'" \
    "$work/cw.txt" ||
  fail "the folder's CWIDENT.INC was not taken: $(cat "$work/cw.txt")"

# Each wrong include: the case, how to make it, what the refusal says.
refused() {
  name=$1 make=$2 says=$3
  good "$name"
  (cd "$work/$name" && eval "$make") || {
    fail "$name: could not make the case"
    return
  }
  if sh "$assemble" "$work/$name" >"$work/$name.txt" 2>&1; then
    fail "$name: assembled"
  elif ! grep -qF "$says" "$work/$name.txt"; then
    fail "$name: the refusal does not say '$says': $(cat "$work/$name.txt")"
  elif [ -e "$work/$name/beacon.hex" ]; then
    fail "$name: a beacon.hex was written"
  fi
}
refused jt4 '"$talvor" --mode jt4 --output PI4SYMBS.INC CQ DL0ABC JO62 >/dev/null' \
  "PI4SYMBS.INC holds 52 bytes, not the 37 of 146 PI4 symbols"
refused cut 'head -c 300 PI4SYMBS.INC >short && mv short PI4SYMBS.INC' \
  "PI4SYMBS.INC holds 29 bytes"
refused listing '"$corvane" --print --output FREQDATA.INC --fout 432.4 --mult 16 --fref 125 2>/dev/null' \
  "FREQDATA.INC does not assemble"
refused seven 'head -n 8 FREQDATA.INC >seven && mv seven FREQDATA.INC' \
  "FREQDATA.INC holds 28 bytes, not 8 tuning words of 4"
refused no_label 'sed 1d FREQDATA.INC >words && mv words FREQDATA.INC' \
  "FREQDATA.INC has no FreqData line"
refused long_cw 'printf "  de \"%s\"\r\n" AAAAAAAAAABBBBBBBBBBCCCCCCCCCCDDDDDDDDDDEEEEEEEEEEFFFFFFFFF >CWIDENT.INC' \
  "CWIDENT.INC holds 59 characters; the data EEPROM has room for 1 to 58"
refused no_symbols 'rm PI4SYMBS.INC' "no $work/no_symbols/PI4SYMBS.INC: run talvor"

exit "$failed"
