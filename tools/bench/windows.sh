#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures corvane.exe under Wine against the floors of any Windows
# process and window, in one run, so that Wine's own cost divides out:
#
#   wall time    hyperfine -N: `corvane.exe --print --fref 300` beside a
#                Windows program that only returns 0 (median of the runs);
#   window       start to first frame under Xvfb of corvane.exe beside a
#                bare Win32 window of the same size (median), as seen by
#                the Linux build's bench_first_frame; the target's ratio is
#                to that window. For reference, also beside the same bare
#                window with corvane's standard controls, made from the
#                same table and given the form's font: what any window of
#                these controls pays under Wine, so that the gap left to
#                corvane's own work shows;
#   size         of corvane.exe and corvane.com.
#
# Usage: tools/bench/windows.sh [BUILD_WINDOWS [BUILD]]
#        (default: build-windows and build, as ./dev makes them)
# BENCH_RUNS and BENCH_FRAMES set the number of runs; BENCH_DISPLAY the X
# display number (default: a free one).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
. "$root/tools/lib.sh"
windows_build=$(cd "${1:-$root/build-windows}" && pwd)
build=$(cd "${2:-$root/build}" && pwd)
runs=${BENCH_RUNS:-40}
frames=${BENCH_FRAMES:-11}

# Each program runs from its build folder: Wine reads the folder that a
# program starts from, and a crowded one, /tmp for one, adds tens of
# milliseconds to a start.
noop=$windows_build/tools/bench/windows/bench_noop.exe
bare=$windows_build/tools/bench/windows/bench_bare_window.exe
controls=$windows_build/tools/bench/windows/bench_controls_window.exe
corvane=$windows_build/corvane/win32/corvane.exe
corvane_com=$windows_build/corvane/win32/corvane.com
first_frame=$build/tools/bench/bench_first_frame
for program in "$noop" "$bare" "$controls" "$corvane" "$corvane_com" \
  "$first_frame"; do
  if [ ! -f "$program" ]; then
    echo "bench: $program is missing; run ./dev windows and ./dev setup" >&2
    exit 1
  fi
done
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
for tool in hyperfine Xvfb "$wine" "$wineserver"; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

export WINEPREFIX="$windows_build/wine" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "${BENCH_DISPLAY:-}" 1024x768x24

# One wineserver for every run, started before the first, so that no run
# pays for starting it.
"$wineserver" -p
"$wine" "$noop"

median() { sort -g | awk '{v[NR] = $1} END {
  if (NR == 0) exit 1
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.1f\n", m }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
row() { printf '%-44s %12s %8s %8s\n' "$@"; }

# Each command's median in milliseconds, from hyperfine's CSV.
hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/print.csv" \
  "$wine $noop" "$wine $corvane --print --fref 300" \
  "$wine $corvane_com --print --fref 300" >/dev/null
mapfile -t medians < <(awk -F, 'NR > 1 { printf "%.1f\n", $4 * 1000 }' \
  "$work/print.csv")

for _ in $(seq "$frames"); do
  "$first_frame" "$wine" "$bare" 2>/dev/null >>"$work/bare"
  "$first_frame" "$wine" "$controls" 2>/dev/null >>"$work/controls"
  "$first_frame" "$wine" "$corvane" 2>/dev/null >>"$work/corvane"
done
bare_ms=$(median <"$work/bare")
controls_ms=$(median <"$work/controls")
window_ms=$(median <"$work/corvane")

row "under Wine $("$wine" --version)" "median" "ratio" "target"
row "no-op Windows program (bench_noop.exe)" "${medians[0]} ms" "" ""
row "corvane.exe --print --fref 300" "${medians[1]} ms" \
  "$(ratio "${medians[1]}" "${medians[0]}")" "<= 1.2x"
row "corvane.com --print --fref 300" "${medians[2]} ms" \
  "$(ratio "${medians[2]}" "${medians[0]}")" "<= 1.2x"
row "bare Win32 window, first frame" "$bare_ms ms" "" ""
row "corvane.exe window, first frame" "$window_ms ms" \
  "$(ratio "$window_ms" "$bare_ms")" "<= 1.2x"
row "bare window with corvane's controls" "$controls_ms ms" \
  "$(ratio "$controls_ms" "$bare_ms")" ""
row "corvane.exe window to that window" "" \
  "$(ratio "$window_ms" "$controls_ms")" ""
for program in "$corvane" "$corvane_com"; do
  size=$(stat -c %s "$program")
  row "$(basename "$program") size" "$((size / 1024)) KiB" \
    "$(ratio "$size" 1048576)" "< 1 MiB"
done
