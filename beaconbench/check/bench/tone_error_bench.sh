#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What an error in the data tones costs beaconbench check, for PI4 and each
# JT4 submode: the median rise of the SNR a transmission needs to decode,
# with every data tone moved by the error against the others
# (tone_error_bench), and the error at which the rise reaches 0.5 dB, by
# linear interpolation between the errors measured. corvane's tone-error
# warning takes its limits from these figures.
#
# Usage: beaconbench/check/bench/tone_error_bench.sh [BUILD_DIR]  (default: build)
# BENCH_FILES (40) sets the files per mode, BENCH_JOBS (4) the modes
# measured at once.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bench=$build/beaconbench/check/tone_error_bench
files=${BENCH_FILES:-40}
jobs=${BENCH_JOBS:-4}
errors=(0.25 0.5 0.75 1 1.25 1.5 2)
if [ ! -x "$bench" ]; then
  echo "tone_error_bench: $bench is missing; build $build first" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
modes=(pi4 jt4a jt4b jt4c jt4d jt4e jt4f jt4g)
printf '%s\n' "${modes[@]}" |
  xargs -P "$jobs" -I{} sh -c "'$bench' {} $files ${errors[*]} > '$work/{}'"

echo "Data-tone error against the SNR it costs ($files files per mode)"
for mode in "${modes[@]}"; do
  echo
  echo "$mode: $(head -1 "$work/$mode")"
  tail -n +2 "$work/$mode"
  # The first error whose rise reaches 0.5 dB, interpolated from the one
  # before it (0 Hz rises 0 dB).
  awk '/^error/ { e = $2 + 0; r = $(NF - 1) + 0
         if (!found && r >= 0.5) {
           found = 1; x = pe + (e - pe) * (0.5 - pr) / (r - pr)
           printf "0.5 dB at %.2f Hz\n", x
         }
         pe = e; pr = r }
       END { if (!found) print "0.5 dB beyond the errors measured" }' \
    pe=0 pr=0 "$work/$mode"
done
