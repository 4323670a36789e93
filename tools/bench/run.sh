#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures talvor and corvane against the floor of any process, in one run:
#
#   in-process   Google Benchmark: talvor's whole pipeline, corvane's
#                Calculate run (median of repetitions);
#   wall time    hyperfine -N: `talvor PI4 TEST` in a scratch folder and
#                `corvane --print --fref 300`, both with no terminal, beside
#                a C program that only returns 0 (median of many runs);
#   memory       /usr/bin/time: peak resident set of the same commands;
#   window       start to first frame under Xvfb of corvane's window beside
#                a bare Qt window built the same way, empty and with one
#                line of text (median); corvane's ratio is to the one
#                line. bench_first_frame sees the frame through the X
#                server's DAMAGE extension.
#
# Usage: tools/bench/run.sh [BUILD_DIR]        (default: build)
# BENCH_RUNS, BENCH_FRAMES and BENCH_RSS_RUNS set the number of runs;
# BENCH_DISPLAY the X display number for the window figures.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/tools/lib.sh"
build=$(cd "${1:-$root/build}" && pwd)
runs=${BENCH_RUNS:-1000}
frames=${BENCH_FRAMES:-30}
rss_runs=${BENCH_RSS_RUNS:-21}

noop=$build/tools/bench/bench_noop
talvor=$build/talvor/talvor
corvane=$build/corvane/corvane
bare=$build/tools/bench/bench_bare_window
first_frame=$build/tools/bench/bench_first_frame
talvor_bench=$build/talvor/talvor_bench
corvane_bench=$build/corvane/corvane_bench

for program in "$noop" "$talvor" "$corvane" "$bare" "$first_frame" \
  "$talvor_bench" "$corvane_bench"; do
  if [ ! -x "$program" ]; then
    echo "bench: $program is missing; build $build first" >&2
    exit 1
  fi
done
for tool in hyperfine Xvfb /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
# talvor writes PI4SYMBS.INC into its current folder and flushes it to disk
# before the rename; in a folder on tmpfs the figure is the process's own
# cost, in one on disk it also holds the disk's flush.
memory_dir=/dev/shm
[ -d "$memory_dir" ] && [ -w "$memory_dir" ] || memory_dir=$work
scratch=$(mktemp -d "$memory_dir/talvor-bench.XXXXXX")
disk_scratch=$(mktemp -d /var/tmp/talvor-bench.XXXXXX)
cleanup() {
  stop_xvfb
  rm -rf "$work" "$scratch" "$disk_scratch"
}
trap cleanup EXIT

median() { sort -g | awk '{v[NR] = $1} END {
  if (NR == 0) exit 1
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  print (m == int(m)) ? m : sprintf("%.1f", m) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }
row() { printf '  %-44s %12s %10s   %s\n' "$@"; }

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
hyperfine_median_ms() {
  awk -F, -v name="$2" '$1 == name {printf "%.3f", $4 * 1000}' "$1"
}

# Google Benchmark's median of nine repetitions, in the unit it reports,
# on one core: the targets are per core, and a process that the scheduler
# moves between cores mid-run measures the move as well.
in_process() {
  taskset -c "$(($(nproc) - 1))" \
    "$1" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"$/ {
      name = $1; gsub(/"|_median$/, "", name); sub(/_median$/, "", name)
      extra = ($7 != "") ? sprintf("  %.2f M/s", $7 / 1e6) : ""
      printf "  %-44s %9.1f %s%s\n", name, $3, $5, extra }'
}

echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'),"\
  "$(nproc) cores, Linux $(uname -r)"
echo
echo "In-process (Google Benchmark, one core, median of 9 repetitions; CPU time)"
in_process "$talvor_bench"
in_process "$corvane_bench"

echo
echo "Wall time (hyperfine -N, median of $runs runs, no terminal)"
(
  cd "$scratch"
  hyperfine -N --warmup 100 --runs "$runs" --export-csv "$work/wall.csv" \
    -n noop "$noop" -n talvor "$talvor PI4 TEST" \
    -n corvane "$corvane --print --fref 300" >/dev/null 2>&1
)
(
  cd "$disk_scratch"
  hyperfine -N --warmup 100 --runs "$runs" --export-csv "$work/disk.csv" \
    -n noop "$noop" -n talvor "$talvor PI4 TEST" >/dev/null 2>&1
)
noop_ms=$(hyperfine_median_ms "$work/wall.csv" noop)
talvor_ms=$(hyperfine_median_ms "$work/wall.csv" talvor)
corvane_ms=$(hyperfine_median_ms "$work/wall.csv" corvane)
disk_noop_ms=$(hyperfine_median_ms "$work/disk.csv" noop)
disk_talvor_ms=$(hyperfine_median_ms "$work/disk.csv" talvor)
row "" "median" "ratio" "target"
row "no-op (C, returns 0)" "$noop_ms ms" "" ""
row "talvor PI4 TEST ($(stat -f -c %T "$scratch") folder)" "$talvor_ms ms" \
  "$(ratio "$talvor_ms" "$noop_ms")" "<= 1.0x"
row "corvane --print --fref 300" "$corvane_ms ms" \
  "$(ratio "$corvane_ms" "$noop_ms")" "<= 2.5x"
row "no-op, again ($(stat -f -c %T "$disk_scratch") folder)" \
  "$disk_noop_ms ms" "" ""
row "talvor PI4 TEST ($(stat -f -c %T "$disk_scratch") folder)" \
  "$disk_talvor_ms ms" "$(ratio "$disk_talvor_ms" "$disk_noop_ms")" \
  "(holds the disk flush)"

echo
echo "Peak resident memory (/usr/bin/time, median of $rss_runs runs)"
peak_kib() {
  for _ in $(seq "$rss_runs"); do
    (cd "$scratch" && /usr/bin/time -f %M -o "$work/rss" "$@" \
      </dev/null >/dev/null 2>&1) || true
    cat "$work/rss"
  done | median
}
noop_kib=$(peak_kib "$noop")
talvor_kib=$(peak_kib "$talvor" PI4 TEST)
corvane_kib=$(peak_kib "$corvane" --print --fref 300)
row "" "peak" "above" "target"
row "no-op" "$noop_kib KiB" "" ""
row "talvor PI4 TEST" "$talvor_kib KiB" "$((talvor_kib - noop_kib)) KiB" \
  "<= 1024 KiB above"
row "corvane --print --fref 300" "$corvane_kib KiB" \
  "$((corvane_kib - noop_kib)) KiB" ""

echo
echo "Window: start to first frame under Xvfb (median of $frames runs each)"
mkdir -m 700 "$work/runtime"
# BENCH_DISPLAY names the display number to use; otherwise Xvfb picks a
# free one.
start_xvfb "${BENCH_DISPLAY:-}" 1280x1024x24
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
# One first frame, appended to the file $1. Under load the X server now
# and then refuses a client's connection; such a start is tried again, at
# most three times, rather than ending the whole run.
frame() {
  local out=$1
  shift
  for _ in 1 2 3; do
    "$first_frame" "$@" 2>/dev/null >>"$out" && return 0
  done
  echo "bench: $* did not show a frame in three starts" >&2
  return 1
}
# The first runs fill the page cache with Qt, its plugins and the fonts.
for _ in 1 2 3; do
  frame /dev/null "$bare" --text
  frame /dev/null "$corvane"
done
for _ in $(seq "$frames"); do
  frame "$work/bare" "$bare"
  frame "$work/text" "$bare" --text
  frame "$work/corvane" "$corvane"
done
bare_ms=$(median <"$work/bare")
text_ms=$(median <"$work/text")
window_ms=$(median <"$work/corvane")
row "" "median" "ratio" "target"
row "bare Qt window (bench_bare_window)" "$bare_ms ms" "" ""
row "the same with one line of text" "$text_ms ms" \
  "$(ratio "$text_ms" "$bare_ms")" ""
row "corvane" "$window_ms ms" "$(ratio "$window_ms" "$text_ms")" \
  "<= 1.25x of one line"
