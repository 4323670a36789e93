#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The library's zip as the Arduino IDE's "Add .ZIP Library" unpacks it
# into the sketchbook's libraries, and its Beacon example built from
# there by Debian's arduino-builder with Debian's Arduino AVR core, for
# an Uno.
#
#   arduino_build_test.sh LIBRARY.zip
#
# Debian's core needs two things its IDE would give: the ctags recipe
# that arduino-builder runs to find the sketch's functions (the IDE's own
# platform.txt has it), and DECIMAL_DIG, which its WString.cpp uses but
# avr-libc's float.h leaves out for C++.
set -eu
zip=$1
if ! command -v arduino-builder >/dev/null ||
  [ ! -d /usr/share/arduino/hardware/arduino/avr ]; then
  echo "skipped: needs arduino-builder and arduino-core-avr; ./dev setup installs them"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

mkdir -p "$work/libraries" "$work/build"
(cd "$work/libraries" && cmake -E tar xf "$zip")
for file in library.properties keywords.txt src/beacon_encoder.h \
  examples/Beacon/Beacon.ino examples/Beacon/dds_tuning_words.h; do
  [ -f "$work/libraries/BeaconEncoder/$file" ] || fail "no BeaconEncoder/$file in the zip"
done
grep -q '^name=BeaconEncoder$' "$work/libraries/BeaconEncoder/library.properties" ||
  fail "library.properties names no BeaconEncoder"
# Every keyword is a name of the library's header, a tab before its kind.
while IFS='	' read -r name kind; do
  case $name in '#'* | '') continue ;; esac
  case $kind in KEYWORD1 | KEYWORD2 | LITERAL1) ;; *) fail "keywords.txt: '$name' has kind '$kind'" ;; esac
  grep -q "\\b$name\\b" "$work/libraries/BeaconEncoder/src/beacon_encoder.h" ||
    fail "keywords.txt: $name is not in beacon_encoder.h"
done <"$work/libraries/BeaconEncoder/keywords.txt"

cp -r "$work/libraries/BeaconEncoder/examples/Beacon" "$work/Beacon"
if arduino-builder -hardware /usr/share/arduino/hardware -tools /usr/bin \
  -libraries "$work/libraries" -fqbn arduino:avr:uno -core-api-version 10819 \
  -build-path "$work/build" -prefs 'tools.ctags.path=/usr/bin' \
  -prefs 'tools.ctags.pattern="{path}/arduino-ctags" -u --language-force=c++ -f - --c++-kinds=svpf --fields=KSTtzns --line-directives "{source_file}"' \
  -prefs 'compiler.cpp.extra_flags=-DDECIMAL_DIG=17' \
  "$work/Beacon/Beacon.ino" >"$work/log" 2>&1; then
  grep -E '^(Sketch uses|Global variables)' "$work/log"
else
  cat "$work/log"
  fail "arduino-builder could not build the Beacon example"
fi
[ -f "$work/build/Beacon.ino.hex" ] || fail "no Beacon.ino.hex"
exit "$failed"
