#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The PIC16F628A beacon from message to decoded minute, as a builder
# makes it: talvor for the message, corvane --print --format asm with the
# options after --, the CW text, assemble.sh, a minute in gpsim
# (pic16_simulate), the trace heard by beaconbench sound --dds-trace and
# decoded by beaconbench check --minute --expect. Writes everything to
# OUTPUT (trace.txt, minute.wav, the include files, beacon.hex) and exits
# 0 only when the minute decodes as the message with no fault.
#
#   simulate.sh BUILD OUTPUT [--message TEXT] [--cw TEXT]
#               [-- CORVANE_OPTIONS...]
#
# BUILD is a build folder with talvor, corvane, beaconbench and
# pic16_simulate. Without corvane options the example's plan is taken:
# --fout 432.4 --mult 16 --fref 125; --mode PI4 is added when the options
# have no --mode.
set -eu

usage() {
  echo "usage: simulate.sh BUILD OUTPUT [--message TEXT] [--cw TEXT] [-- CORVANE_OPTIONS...]" >&2
  exit 2
}
say() { printf 'simulate: %s\n' "$*" >&2; }

source_dir=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 2 ] || usage
build=$1 output=$2
shift 2
message="PI4 TEST" cw=
while [ $# -gt 0 ]; do
  case $1 in
    --message) [ $# -ge 2 ] || usage; message=$2; shift 2 ;;
    --cw) [ $# -ge 2 ] || usage; cw=$2; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[ $# -gt 0 ] || set -- --fout 432.4 --mult 16 --fref 125

# The beacon sends PI4: corvane's tone plan must be PI4's.
mode=
previous=
for option in "$@"; do
  case $option in
    --mode=*) mode=${option#--mode=} ;;
  esac
  [ "$previous" = --mode ] && mode=$option
  previous=$option
done
case $(printf '%s' "$mode" | tr -d ' ' | tr '[:lower:]' '[:upper:]') in
  '') set -- "$@" --mode PI4 ;;
  PI4) ;;
  *) say "the PIC beacon sends PI4; give corvane --mode PI4, not '$mode'"
     exit 2 ;;
esac

talvor=$build/talvor/talvor
corvane=$build/corvane/corvane
beaconbench=$build/beaconbench/beaconbench
simulator=$build/firmware/pic16/pic16_simulate
for program in "$talvor" "$corvane" "$beaconbench" "$simulator"; do
  [ -x "$program" ] || { say "no $program: build it first"; exit 1; }
done
mkdir -p "$output"

"$talvor" --output "$output/PI4SYMBS.INC" "$message" >/dev/null
"$corvane" --print --format asm --output "$output/FREQDATA.INC" "$@" || {
  say "corvane made no tuning words the beacon can send (status $?)"
  exit 1
}
if [ -n "$cw" ]; then
  printf '        de      "%s"\r\n' "$cw" >"$output/CWIDENT.INC"
else
  rm -f "$output/CWIDENT.INC"  # the one beside beacon.asm
fi
sh "$source_dir/assemble.sh" "$output"
"$simulator" "$output/beacon.cod" "$output/trace.txt"

# sound takes corvane's options but the aux tone, which no minute uses.
sound_options=
for option in "$@"; do
  case $option in
    --aux-tone=*) continue ;;
    --aux-tone) skip_next=1; continue ;;
  esac
  if [ "${skip_next:-0}" = 1 ]; then
    skip_next=0
    continue
  fi
  sound_options="$sound_options $(printf '%s' "$option" | sed "s/'/'\\\\''/g; s/^/'/; s/\$/'/")"
done
eval "set -- $sound_options"
"$beaconbench" sound --dds-trace "$output/trace.txt" -o "$output/minute.wav" "$@"

# The message as it goes on the air, as talvor wrote it into the file.
sent=$(sed -n "2s/.*Message data '\(.*\)'.*/\1/p" "$output/PI4SYMBS.INC" |
  sed 's/ *$//')
"$beaconbench" check --minute --expect "$sent" "$output/minute.wav" |
  tee "$output/check.txt"
if grep -q "^ *-\{0,1\}[0-9]* *-\{0,1\}[0-9.]* *[0-9.]* *PI4  $sent\$" "$output/check.txt" &&
  grep -q "^Expected $sent: present at -\{0,1\}[0-9]* dB, [0-9]* of 146 symbols wrong\$" \
    "$output/check.txt"; then
  say "the PIC beacon's minute decodes as '$sent' with no fault"
else
  say "the PIC beacon's minute does not decode as '$sent' with no fault"
  exit 1
fi
