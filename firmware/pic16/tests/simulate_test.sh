#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# simulate.sh, the way from message to verdict that ./dev simulate --pic
# runs: a minute that decodes exits 0 with the trace and the sound
# written; a JT4 tone plan for the PI4 beacon is refused.
#
#   simulate_test.sh SIMULATE_SH BUILD
set -u
script=$1 build=$2
command -v gpsim >/dev/null || {
  echo "skipped: gpsim is not installed"
  exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

if sh "$script" "$build" "$work/ok" --message DL0XYZ --cw "DL0XYZ JN58" \
  -- --fout 432.4 --mult 16 --fref 125 >"$work/ok.txt" 2>&1; then
  grep -q "^simulate: the PIC beacon's minute decodes as 'DL0XYZ' with no fault\$" \
    "$work/ok.txt" || fail "no verdict: $(cat "$work/ok.txt")"
  grep -q '^CW DL0XYZ JN58$' "$work/ok.txt" ||
    fail "the CW was not read: $(cat "$work/ok.txt")"
  [ -s "$work/ok/trace.txt" ] && [ -s "$work/ok/minute.wav" ] ||
    fail "no trace.txt or minute.wav"
else
  fail "the minute did not decode: $(cat "$work/ok.txt")"
fi

sh "$script" "$build" "$work/jt4" -- --mode d >"$work/jt4.txt" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "a JT4D plan gave status $status, not 2"
grep -q "give corvane --mode PI4, not 'd'" "$work/jt4.txt" ||
  fail "the refusal does not say why: $(cat "$work/jt4.txt")"

exit "$failed"
