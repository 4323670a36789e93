#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# beaconbench listen's cost over a long stream: hours of PI4 minutes (the
# beacon at -20 dB, with --expect, as a monitor runs) fed through a pipe
# with --start, as fast as listen takes them. The CPU share is listen's
# processor time over the stream's length (what it would take of one core
# at real speed); the memory is its resident size, sampled as the hours
# go by, first and last hour beside each other to show it does not grow.
#
# Usage: beaconbench/listen/bench/listen_bench.sh [BUILD_DIR] (default: build)
# BENCH_LISTEN_HOURS (3) sets the stream's length.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
hours=${BENCH_LISTEN_HOURS:-3}
bb="$build/beaconbench/beaconbench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One minute of sound, without its header, repeated into the stream.
"$bb" sound --snr -20 --seed 1 --cw "DL0ABC JO62" -o "$work/minute.wav" \
  DL0ABC >/dev/null 2>&1
tail -c +45 "$work/minute.wav" >"$work/minute.raw"
minutes=$((hours * 60))

# The stream: a WAV header whose lengths are unknown, then the minutes.
stream() {
  printf 'RIFF\377\377\377\377WAVEfmt \020\0\0\0\001\0\001\0\340\056\0\0\300\135\0\0\002\0\020\0data\377\377\377\377'
  for ((k = 0; k < minutes; k++)); do cat "$work/minute.raw"; done
}

stream | /usr/bin/time -f '%U %S %M' -o "$work/time" \
  "$bb" listen --start 2027-01-02T00:00:00Z --expect DL0ABC \
  --log "$work/log.jsonl" - >"$work/lines" &
timer=$!
# The resident size after each minute told, as the lines come: listen is
# the timer's child.
pid=""
while [[ -z $pid ]] && kill -0 "$timer" 2>/dev/null; do
  pid=$(pgrep -P "$timer" || true)
  sleep 0.05
done
: >"$work/rss"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [[ -n $rss ]] && echo "$(wc -l <"$work/lines") $rss" >>"$work/rss"
  sleep 0.2
done
wait

read -r user sys peak_kb <"$work/time"
told=$(wc -l <"$work/lines")
decoded=$(grep -c 'PI4  DL0ABC' "$work/lines" || true)
awk -v user="$user" -v sys="$sys" -v peak="$peak_kb" \
  -v minutes="$minutes" -v told="$told" -v decoded="$decoded" '
  { line[NR] = $1; rss[NR] = $2 }
  END {
    cpu = user + sys
    printf "listen: %d minutes of stream (%.1f h), %d told, %d decoded\n",
      minutes, minutes / 60, told, decoded
    printf "  CPU: %.1f s for %.0f s of sound: %.2f %% of one core\n",
      cpu, minutes * 60, 100 * cpu / (minutes * 60)
    printf "  memory: peak %.1f MiB resident\n", peak / 1024
    for (k = 1; k <= NR; ++k) {
      if (line[k] < 60) { if (rss[k] > first) first = rss[k] }
      if (line[k] >= minutes - 60) { if (rss[k] > last) last = rss[k] }
    }
    printf "  first hour at most %.1f MiB, last hour at most %.1f MiB\n",
      first / 1024, last / 1024
  }' "$work/rss"
