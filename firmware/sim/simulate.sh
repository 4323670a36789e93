#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# An Arduino beacon sketch from source to decoded minute: built with
# avr-gcc (build_sketch.sh), a minute run on a simulated ATmega328P with a
# GPS (beacon_sim), its DDS trace heard by beaconbench sound --dds-trace
# and decoded by beaconbench check --minute --expect. Writes trace.txt and
# minute.wav (and beacon.elf, check.txt) to OUTPUT and exits 0 only when
# the minute decodes as the message with no fault.
#
#   simulate.sh BUILD OUTPUT [--mode pi4|jt4] [--message TEXT] [--cw TEXT]
#               [--crystal-ppm N] [--ref-multiplier] [SKETCH_FOLDER]
#               [-- CORVANE_OPTIONS...]
#
# BUILD is a build folder with corvane, beaconbench and beacon_sim.
# SKETCH_FOLDER defaults to the library's Beacon example; the mode to the
# sketch's own (JT4 when it defines BEACON_JT4). --message and --cw
# replace the sketch's for this run. With CORVANE_OPTIONS the tuning words
# are made by corvane --print --format c with them (--mode PI4 added for
# PI4, --mode A for JT4, when they have no --mode); without, the sketch's
# own words file is used with the options of the corvane command the
# sketch names for it. --ref-multiplier says the plan's reference is an
# AD9851's 6x multiplier, as it is when the sketch defines BEACON_AD9851:
# then every load must switch it on, and the sound is heard so.
set -eu

usage() {
  echo "usage: simulate.sh BUILD OUTPUT [--mode pi4|jt4] [--message TEXT]" \
    "[--cw TEXT] [--crystal-ppm N] [--ref-multiplier] [SKETCH_FOLDER]" \
    "[-- CORVANE_OPTIONS...]" >&2
  exit 2
}
say() { printf 'simulate: %s\n' "$*" >&2; }
# A C string literal of the text, for a -D flag.
literal() { printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"]/\\&/g')"; }

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || usage
build=$1 output=$2
shift 2
mode= message= cw= ppm=0 multiplier= sketch=$here/../BeaconEncoder/examples/Beacon
while [ $# -gt 0 ]; do
  case $1 in
    --mode) [ $# -ge 2 ] || usage; mode=$2; shift 2 ;;
    --message) [ $# -ge 2 ] || usage; message=$2; shift 2 ;;
    --cw) [ $# -ge 2 ] || usage; cw=$2; shift 2 ;;
    --crystal-ppm) [ $# -ge 2 ] || usage; ppm=$2; shift 2 ;;
    --ref-multiplier) multiplier=--ref-multiplier; shift ;;
    --) shift; break ;;
    -*) usage ;;
    *) sketch=$1; shift ;;
  esac
done
ino=$(ls "$sketch"/*.ino 2>/dev/null | head -n 1)
[ -n "$ino" ] || { say "no .ino file in $sketch"; exit 2; }
if [ -z "$mode" ]; then
  mode=pi4
  grep -q '^ *#define BEACON_JT4' "$ino" && mode=jt4
fi
grep -q '^ *#define BEACON_AD9851' "$ino" && multiplier=--ref-multiplier
case $mode in
  pi4) words_file=dds_tuning_words.h ;;
  jt4) words_file=dds_tuning_words_jt4.h ;;
  *) say "--mode '$mode': use pi4 or jt4"; exit 2 ;;
esac

corvane=$build/corvane/corvane
beaconbench=$build/beaconbench/beaconbench
simulator=$build/firmware/sim/beacon_sim
for program in "$corvane" "$beaconbench" "$simulator"; do
  [ -x "$program" ] || { say "no $program: build it first"; exit 1; }
done
mkdir -p "$output"

set -- "$@"
flags=
[ "$mode" = jt4 ] && flags="-DBEACON_JT4"
if [ $# -gt 0 ]; then
  # The words made here, with a --mode for the sketch's mode.
  case " $* " in
    *" --mode "* | *" --mode="*) ;;
    *) if [ "$mode" = pi4 ]; then set -- "$@" --mode PI4; else set -- "$@" --mode A; fi ;;
  esac
  status=0
  "$corvane" --print --format c --output "$output/$words_file" "$@" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    say "corvane made no tuning words (status $status)"
    exit 1
  fi
  words=$output/$words_file
else
  # The options of the sketch's own command for its words file.
  line=$(grep "corvane --print --format c .*--output $words_file *\$" "$ino" |
    head -n 1 || true)
  [ -n "$line" ] || {
    say "$ino names no corvane command for $words_file; give the options after --"
    exit 2
  }
  # shellcheck disable=SC2086
  set -- $(printf '%s\n' "$line" |
    sed 's/.*corvane --print --format c //; s/ --output [^ ]* *$//')
  words=$sketch/$words_file
  if ! "$corvane" --print --format c "$@" 2>/dev/null | cmp -s - "$words"; then
    say "warning: $words is not what corvane makes of the sketch's command for it"
  fi
fi

# The build's flags, each one word.
set -- "$@" --
[ -n "$message" ] && set -- "$@" "-DBEACON_MESSAGE=$(literal "$message")"
[ -n "$cw" ] && set -- "$@" "-DBEACON_CW=$(literal "$cw")"
set -- "$@" "-DBEACON_TUNING_WORDS=$(literal "$words")" $flags
# Split again: corvane's options before "--", the flags after.
corvane_count=0
for word in "$@"; do
  [ "$word" = -- ] && break
  corvane_count=$((corvane_count + 1))
done
i=0 plan= build_flags=
for word in "$@"; do
  quoted=$(printf '%s' "$word" | sed "s/'/'\\\\''/g; s/^/'/; s/\$/'/")
  if [ "$i" -lt "$corvane_count" ]; then
    plan="$plan $quoted"
  elif [ "$i" -gt "$corvane_count" ]; then
    build_flags="$build_flags $quoted"
  fi
  i=$((i + 1))
done

eval "sh \"\$here/build_sketch.sh\" \"\$sketch\" \"\$output/beacon.elf\" $build_flags"
"$simulator" --crystal-ppm "$ppm" "$output/beacon.elf" "$output/trace.txt"
sed -n 's/^# [-0-9.]* sketch: /sketch: /p' "$output/trace.txt"

# sound takes corvane's options but the aux tone and with its own modes:
# PI4, or JT4 with the submode.
sound= submode= skip=0 previous=
eval "set -- $plan"
for option in "$@"; do
  if [ "$skip" = 1 ]; then skip=0; previous=$option; continue; fi
  case $option in
    --aux-tone) skip=1 ;;
    --aux-tone=* | --mode=*) ;;
    --mode) ;;
    *)
      if [ "$previous" = --mode ]; then
        case $(printf '%s' "$option" | tr '[:lower:]' '[:upper:]') in
          PI4) sound="$sound --mode pi4" ;;
          *) submode=$option; sound="$sound --mode jt4 --submode $option" ;;
        esac
      else
        sound="$sound $(printf '%s' "$option" | sed "s/'/'\\\\''/g; s/^/'/; s/\$/'/")"
      fi
      ;;
  esac
  previous=$option
done
eval "\"\$beaconbench\" sound --dds-trace \"\$output/trace.txt\" -o \"\$output/minute.wav\" $sound $multiplier"

# The message: as given, else as the sketch said it sends it.
if [ -z "$message" ]; then
  message=$(sed -n "s/^# [-0-9.]* sketch: \(PI4\|JT4\) '\(.*\)'.*/\2/p" \
    "$output/trace.txt" | head -n 1 | sed 's/ *$//')
fi
[ -n "$message" ] || { say "the sketch said no message on its serial port"; exit 1; }
check_mode=
[ "$mode" = jt4 ] && check_mode="--mode jt4 --submode ${submode:-A}"
# shellcheck disable=SC2086
"$beaconbench" check --minute $check_mode --expect "$message" \
  "$output/minute.wav" | tee "$output/check.txt"
if grep -q "^ *-\{0,1\}[0-9]* *-\{0,1\}[0-9.]* *[0-9.]* *\(PI4\|JT4[A-G]\)  $message\$" \
  "$output/check.txt" &&
  grep -q "^Expected $message: present at -\{0,1\}[0-9]* dB, [0-9]* of [0-9]* symbols wrong\$" \
    "$output/check.txt"; then
  say "the minute decodes as '$message' with no fault"
else
  say "the minute does not decode as '$message' with no fault"
  exit 1
fi
