#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# beaconbench check's benchmark: how weak a signal it decodes, how often it
# decodes noise, and how fast, beside WSJT-X's jt9 (run as a black box):
#
#   JT4A    files of WSJT-X's jt4sim at each SNR from -18 to -27 dB: the
#           decodes of `beaconbench check --mode jt4` and of `jt9 -4`
#           side by side, and the false ones of each;
#   PI4     minutes of beaconbench's own sound at -21 to -25.5 dB,
#           minutes of noise alone, and minutes drifting 200 Hz a minute
#           either way at -20 dB (check_bench); JT4A's transmissions
#           drifting up to 200 Hz a minute at -20 and -24 dB, and noise
#           searched for JT4A; PI4 minutes begun 3 to 10 s before the
#           recording, and faulty beacons' minutes, clean and at -10 dB,
#           whose every decode but their message is false;
#   CW      the CW identification of PI4 minutes at -10 to -18 dB at 8, 12
#           and 20 words per minute, read right, wrong and not at all;
#           of noise alone, a steady tone on the key-down tone, minutes
#           with a 1200 Hz interferer, JT4 minutes, and minutes drifting
#           10 to 100 Hz a minute (check_bench); the
#           simulated PIC16 beacons' own CW (gpsim's DDS trace) with noise;
#   average --average's sums of PI4 recordings of 4 and 8 minutes, of
#           JT4A's, of noise, and of recordings whose every other minute
#           sends another message or no beacon at all (check_bench);
#   expect  the same with the message known (--expect) at -27 to -30 dB,
#           another message expected at -28 dB, and noise searched for PI4
#           and for JT4A (expect_bench); clean minutes of PI4 and JT4A, B
#           and G at 0 to -27 dB, whose every fault named is false;
#   speed   one 60 s jt4sim file, both decoders on one core: the median
#           wall time of several runs, their ratio, and the peak memory.
#           jt9 runs as in a fresh folder, planning its FFTs (about 0.8 s
#           of its time here), and again with the plans it saved in
#           jt9_wisdom.dat; the check plans nothing ahead. Then the check
#           alone on its own PI4 minutes: one that decodes and one where
#           nothing does (the drift searched), each with and without
#           --expect, and ten minutes in one file, whose time a minute
#           should be that of one.
#
# Usage: beaconbench/check/bench/check_bench.sh [BUILD_DIR]   (default: build)
# BENCH_JT4_FILES (20), BENCH_PI4_FILES (100), BENCH_NOISE_FILES (500),
# BENCH_AVERAGE_FILES (20), BENCH_CW_FILES (10), BENCH_CLEAN_FILES (20) and
# BENCH_TIME_RUNS (11) set the numbers.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
jt4_files=${BENCH_JT4_FILES:-20}
pi4_files=${BENCH_PI4_FILES:-100}
noise_files=${BENCH_NOISE_FILES:-500}
time_runs=${BENCH_TIME_RUNS:-11}
average_files=${BENCH_AVERAGE_FILES:-20}
cw_files=${BENCH_CW_FILES:-10}
clean_files=${BENCH_CLEAN_FILES:-20}

beaconbench=$build/beaconbench/beaconbench
check_bench=$build/beaconbench/check/check_bench
expect_bench=$build/beaconbench/check/expect_bench
for program in "$beaconbench" "$check_bench" "$expect_bench"; do
  if [ ! -x "$program" ]; then
    echo "check_bench: $program is missing; build $build first" >&2
    exit 1
  fi
done
for tool in jt4sim jt9 hyperfine taskset sox /usr/bin/time; do
  command -v "$tool" >/dev/null || {
    echo "check_bench: $tool is missing" >&2
    exit 1
  }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
message="K1ABC W9XYZ EN37"
# jt4sim puts its signal's tone 0 at 1000 Hz; jt9 is told so, as a user
# would set WSJT-X's receive frequency; the check searches 200-3000 Hz.
jt4_freq=1000
core=$(($(nproc) - 1))

# Counts lines naming the message and lines naming anything else.
count_decodes() {
  local right=0 wrong=0 text
  while IFS= read -r text; do
    [ -n "$text" ] || continue
    if [ "$text" = "$message" ]; then
      right=$((right + 1))
    else
      wrong=$((wrong + 1))
    fi
  done
  echo "$right $wrong"
}

# The messages beaconbench check decodes in a file, one a line.
check_messages() {
  "$beaconbench" check --mode jt4 --submode A --format json "$1" |
    grep -o '"message": "[^"]*"' | sed 's/"message": "\(.*\)"/\1/'
}

# The messages jt9 decodes in a file: its lines end in the message after
# the mode's mark ($, then * or # and no message where it synced without
# decoding), with flags after two spaces.
jt9_messages() {
  (cd "$work/jt9" && jt9 -4 -b A -f "$jt4_freq" "$1") |
    grep -v '^<DecodeFinished>' |
    sed -n 's/^[0-9]\{4\} \+-\?[0-9]\+ \+-\?[0-9.]\+ \+[0-9]\+ \+\$[*#]\? *//p' |
    sed 's/  .*$//; s/ *$//'
}

mkdir -p "$work/jt9"
echo "JT4A, $jt4_files jt4sim files of \"$message\" at each SNR"
printf '%8s  %-16s  %-16s\n' "SNR dB" "check (false)" "jt9 -4 (false)"
for snr in -18 -19 -20 -21 -22 -23 -24 -25 -26 -27; do
  mkdir -p "$work/sim$snr"
  (cd "$work/sim$snr" &&
    jt4sim "$message" A 1 0 0 "$jt4_files" "$snr" >/dev/null)
  check_right=0 check_wrong=0 jt9_right=0 jt9_wrong=0
  for file in "$work/sim$snr"/*.wav; do
    read -r right wrong < <(check_messages "$file" | count_decodes)
    check_right=$((check_right + right)) check_wrong=$((check_wrong + wrong))
    read -r right wrong < <(jt9_messages "$file" | count_decodes)
    jt9_right=$((jt9_right + right)) jt9_wrong=$((jt9_wrong + wrong))
  done
  printf '%8s  %-16s  %-16s\n' "$snr" "$check_right ($check_wrong)" \
    "$jt9_right ($jt9_wrong)"
done

echo
echo "PI4, beaconbench's own minute with random messages"
for snr in -21 -22.5 -24 -24.5 -25 -25.5; do
  printf '%8s dB  %s\n' "$snr" "$("$check_bench" pi4 "$snr" "$pi4_files")"
done
printf '%11s  %s\n' "noise" "$("$check_bench" noise "$noise_files")"
echo "PI4 drifting 200 Hz a minute (about 81 Hz over the transmission), 10 files"
for drift in 200 -200; do
  printf '%8s dB  %+d Hz/min  %s\n' -20 "$drift" \
    "$("$check_bench" pi4 -20 10 "$drift")"
done
echo "JT4A drifting (200 Hz a minute: about 157 Hz over the transmission), 20 files"
for snr in -20 -24; do
  for drift in 0 20 200 -200; do
    printf '%8s dB  %+d Hz/min  %s\n' "$snr" "$drift" \
      "$("$check_bench" jt4 "$snr" 20 "$drift")"
  done
done
printf '%11s  %s\n' "JT4A noise" "$("$check_bench" noise "$noise_files" jt4)"

echo "PI4 begun before the recording, cut by its start, 20 files"
for dt in -3 -6 -8 -10; do
  printf '%8s dB  %+ds  %s\n' -20 "$dt" "$("$check_bench" pi4 -20 20 0 "$dt")"
done
echo "Faulty PI4 beacons: 17 faults, each on time and 3 s early, 10 messages"
for snr in clean -10; do
  printf '%11s  %s\n' "$snr" "$("$check_bench" faulty "$snr" 10)"
done
echo "The same, 5 messages, 4 minutes of each summed (--average)"
for snr in clean -10 -20; do
  printf '%11s  %s\n' "$snr" "$("$check_bench" faulty "$snr" 5 4)"
done

# The simulated PIC16 beacon's own CW: its DDS trace from gpsim heard with
# noise, right, wrong and none of $cw_files seeds at each SNR.
# pic16_cw MESSAGE CW SIMULATE_OPTIONS CORVANE_OPTIONS...
pic16_cw() {
  local message=$1 cw=$2 simulate=$3 folder=$work/pic16
  shift 3
  local simulator=$build/firmware/pic16/pic16_simulate
  if ! command -v gpsim >/dev/null || [ ! -x "$simulator" ]; then
    echo "PIC16 beacon \"$cw\": gpsim or $simulator missing, skipped"
    return
  fi
  rm -rf "$folder" && mkdir -p "$folder"
  "$build/talvor/talvor" --output "$folder/PI4SYMBS.INC" "$message" >/dev/null
  "$build/corvane/corvane" --print --format asm --mode PI4 \
    --output "$folder/FREQDATA.INC" "$@" >/dev/null 2>&1
  printf '        de      "%s"\r\n' "$cw" >"$folder/CWIDENT.INC"
  sh "$root/firmware/pic16/assemble.sh" "$folder" >/dev/null
  # shellcheck disable=SC2086
  "$simulator" $simulate "$folder/beacon.cod" "$folder/trace.txt" \
    >/dev/null 2>&1
  for snr in -10 -13 -15; do
    local right=0 wrong=0
    for seed in $(seq 1 "$cw_files"); do
      "$beaconbench" sound --dds-trace "$folder/trace.txt" "$@" --snr "$snr" \
        --seed "$seed" -o "$folder/minute.wav" >/dev/null 2>&1
      local text
      text=$("$beaconbench" check --minute --expect "$message" \
        "$folder/minute.wav" 2>/dev/null | sed -n 's/^CW //p')
      if [ "$text" = "$cw" ]; then
        right=$((right + 1))
      elif [ -n "$text" ]; then
        wrong=$((wrong + 1))
      fi
    done
    printf '%-16s  right %d, wrong %d, none %d of %d\n' "PIC16 $snr dB" \
      "$right" "$wrong" "$((cw_files - right - wrong))" "$cw_files"
  done
  echo "  (the PIC16 beacon sending \"$cw\", corvane $*)"
}

echo
echo "CW identification, read as check reads it (the plan's tones, outside"
echo "the data's slot), $cw_files minutes each: right, wrong (any other text), none"
for wpm in 8 12 20; do
  for snr in -10 -12 -15 -18; do
    printf '%4s WPM %6s dB  %s\n' "$wpm" "$snr" \
      "$("$check_bench" cw "$snr" "$cw_files" "$wpm" 2>/dev/null)"
  done
done
printf '%-16s  %s\n' "noise alone" \
  "$("$check_bench" cw noise "$noise_files" 12 2>/dev/null)"
printf '%-16s  %s\n' "tone on key-down" \
  "$("$check_bench" cw tone "$cw_files" 12 2>/dev/null)"
printf '%-16s  %s\n' "-15 dB + 1200 Hz" \
  "$("$check_bench" cw interferer:-15 "$((2 * cw_files))" 12 2>/dev/null)"
for snr in 0 -10 -15; do
  printf '%-16s  %s\n' "JT4 $snr dB" \
    "$("$check_bench" cw "$snr" "$cw_files" 12 jt4 2>/dev/null)"
done
for drift in 10 30 -60 100; do
  printf '%-16s  %s\n' "drift $drift, -13 dB" \
    "$("$check_bench" cw -13 "$cw_files" 12 pi4 "$drift" 2>/dev/null)"
done
pic16_cw "PI4 TEST" "PI4TEST JO65" "" --fout 432.4 --mult 16 --fref 125
pic16_cw "G4ABC" "G4ABC IO91" "--crystal-ppm -100" --fout 10368.9 \
  --mult 384 --fref 125

echo
# average_rows MODE CASE...: each CASE "SNR MINUTES", then noise, in MODE
# (empty for PI4).
average_rows() {
  local mode=$1 case snr minutes
  shift
  for case in "$@"; do
    read -r snr minutes <<<"$case"
    printf '%8s dB, %s minutes  %s\n' "$snr" "$minutes" \
      "$("$check_bench" average "$snr" "$minutes" "$average_files" $mode)"
  done
  printf '%11s, 8 minutes  %s\n' "noise" \
    "$("$check_bench" average noise 8 "$((2 * average_files))" $mode)"
}
echo "PI4 with --average: recordings of 4 and 8 minutes, the minutes summed"
average_rows "" "-27 4" "-28 4" "-29 4" "-28.5 8" "-30 8" "-31 8"
echo "JT4A with --average: transmissions of 4 and 8 minutes, the minutes summed"
average_rows jt4 "-30 4" "-31 4" "-32 8" "-33 8"
echo "PI4 drifting from minute to minute (the tones higher by HZ each minute)"
for case in "-28 4 1" "-28.5 8 0.5" "-28.5 8 1"; do
  read -r snr minutes hz <<<"$case"
  printf '%8s dB, %s minutes, %+.1f Hz a minute  %s\n' "$snr" "$minutes" "$hz" \
    "$("$check_bench" average "$snr" "$minutes" "$average_files" "drift:$hz")"
done
echo "PI4, every other minute a second message (either right), or noise alone"
for pattern in "-20 4 alternate" "-24 8 alternate" "-22 4 gaps" "-27 8 gaps"; do
  read -r snr minutes kind <<<"$pattern"
  printf '%8s dB, %s minutes, %-9s  %s\n' "$snr" "$minutes" "$kind" \
    "$("$check_bench" average "$snr" "$minutes" "$average_files" "$kind")"
done

echo
echo "PI4 with --expect, the message known: \"present\" (faults named)"
for snr in -27 -28 -29 -30; do
  printf '%8s dB  %s\n' "$snr" "$("$expect_bench" pi4 "$snr" "$pi4_files")"
done
printf '%11s  %s\n' "other msg" "$("$expect_bench" other -28 "$pi4_files")"
printf '%11s  %s\n' "noise" "$("$expect_bench" noise "$noise_files")"
printf '%11s  %s\n' "JT4A noise" "$("$expect_bench" noise "$noise_files" jt4)"
echo "Clean minutes with --expect, judged as with --minute, $clean_files each:"
echo "every fault named is false"
for mode in pi4 jt4a jt4b jt4g; do
  for snr in 0 -10 -15 -20 -24 -27; do
    printf '%5s %4s dB  %s\n' "$mode" "$snr" \
      "$("$expect_bench" clean "$mode" "$snr" "$clean_files")"
  done
done

# The median wall time in seconds of the command on one core (hyperfine,
# no shell between; BENCH_PREPARE runs before each run), and its peak
# resident memory in MiB (/usr/bin/time).
median_seconds() {
  hyperfine -N --style none --warmup 2 --runs "$time_runs" \
    --prepare "${BENCH_PREPARE:-true}" \
    --export-json "$work/time.json" -- "taskset -c $core $*" >/dev/null 2>&1
  grep -o '"median": *[0-9.e-]*' "$work/time.json" | head -1 |
    sed 's/.*: *//'
}
peak_mib() {
  /usr/bin/time -f '%M' -o "$work/rss" taskset -c "$core" "$@" \
    >/dev/null 2>&1 || true
  awk '{printf "%.1f", $1 / 1024}' "$work/rss"
}

echo
file=$(ls "$work/sim-20"/*.wav | head -1)
echo "Speed on one 60 s jt4sim file at -20 dB, one core (CPU $core)," \
  "median of $time_runs runs"
check_s=$(median_seconds "$beaconbench" check --mode jt4 --submode A "$file")
check_mib=$(peak_mib "$beaconbench" check --mode jt4 --submode A "$file")
cd "$work/jt9"
jt9_s=$(BENCH_PREPARE="rm -f $work/jt9/jt9_wisdom.dat" \
  median_seconds jt9 -4 -b A -f "$jt4_freq" "$file")
rm -f jt9_wisdom.dat
jt9_mib=$(peak_mib jt9 -4 -b A -f "$jt4_freq" "$file")
jt9_kept_s=$(median_seconds jt9 -4 -b A -f "$jt4_freq" "$file")
printf '%-22s %8.4f s %8s MiB\n' "check" "$check_s" "$check_mib"
printf '%-22s %8.4f s %8s MiB\n' "jt9 -4, fresh folder" "$jt9_s" "$jt9_mib"
printf '%-22s %8.4f s\n' "jt9 -4, plans kept" "$jt9_kept_s"
awk -v c="$check_s" -v j="$jt9_s" -v k="$jt9_kept_s" \
  'BEGIN {printf "check / jt9 time: %.3f (plans kept: %.3f)\n", c / j, c / k}'

# The check on beaconbench's own minutes, beside the figures above.
pi4_seconds() {
  printf '%-34s %8.4f s %8s MiB\n' "$1" "$(median_seconds "$beaconbench" check "${@:2}")" \
    "$(peak_mib "$beaconbench" check "${@:2}")"
}
"$beaconbench" sound --snr -20 --seed 1 --cw "DL0ABC JO62QM" \
  -o "$work/pi4.wav" DL0ABC >/dev/null 2>&1
"$beaconbench" sound --snr -30 --seed 2 --cw "DL0ABC JO62QM" \
  -o "$work/weak.wav" DL0ABC >/dev/null 2>&1
sox $(for k in 1 2 3 4 5 6 7 8 9 10; do echo "$work/pi4.wav"; done) \
  "$work/ten.wav"
echo
echo "Speed on beaconbench's PI4 minutes, one core, median of $time_runs runs"
pi4_seconds "a -20 dB minute" "$work/pi4.wav"
pi4_seconds "  with --expect" --expect DL0ABC "$work/pi4.wav"
pi4_seconds "a -30 dB minute (none decodes)" "$work/weak.wav"
pi4_seconds "  with --expect" --expect DL0ABC "$work/weak.wav"
pi4_seconds "ten -20 dB minutes in one file" "$work/ten.wav"
