#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts corvane in a virtual X server and saves a PNG of its window, to
# check the real window (fonts, clipping, frame) on a machine without a
# desktop: the Qt window of the Linux build, or corvane.exe's native window
# under Wine. With --calculate it first types 300 into Master Reference and
# clicks Calculate, as a user would.
#
#   corvane/screenshot.sh [--calculate] PROGRAM [OUT.png]
#
# PROGRAM is the corvane binary (build/corvane/corvane) or corvane.exe
# (build-windows/corvane/win32/corvane.exe, run in the Wine prefix beside
# its build, as ./dev windows makes it). The picture goes to OUT.png, by
# default corvane.png (or corvane-windows.png) beside PROGRAM; the display
# number is SCREENSHOT_DISPLAY when set. Installs xvfb, x11-apps, xdotool
# and imagemagick when they are missing; Wine comes with ./dev windows.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib.sh"

calculate=0
if [ "${1:-}" = --calculate ]; then
  calculate=1
  shift
fi
usage='usage: screenshot.sh [--calculate] PROGRAM [OUT.png]'
program=$(realpath "${1:?$usage}")
caption='JT4 / PI4  - 32 bit DDS Design Utility     ORSEL'
case "$program" in
  *.exe)
    out=${2:-$(dirname "$program")/corvane-windows.png}
    build=$(cd "$(dirname "$program")/../.." && pwd)
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
    export WINEPREFIX="${WINEPREFIX:-$build/wine}" WINEDEBUG=-all \
      WINEDLLOVERRIDES="mscoree,mshtml="
    start=("$wine" "$program")
    ;;
  *)
    out=${2:-$(dirname "$program")/corvane.png}
    export QT_QPA_PLATFORM=xcb
    start=("$program")
    ;;
esac

install_missing xvfb x11-apps xdotool imagemagick

# The display SCREENSHOT_DISPLAY names, else a free one.
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  stop_xvfb
}
trap cleanup EXIT
start_xvfb "${SCREENSHOT_DISPLAY:-}" 1024x600x24

"${start[@]}" &
program_pid=$!

# Wait until the window is mapped and has had time to paint (Wine takes
# longer to start).
for _ in $(seq 300); do
  if xwd -silent -name "$caption" >/dev/null 2>&1; then
    break
  fi
  kill -0 "$program_pid" 2>/dev/null || {
    echo "screenshot: $program ended before its window showed" >&2
    exit 1
  }
  sleep 0.1
done
sleep 1

if [ "$calculate" -eq 1 ]; then
  window=$(xdotool search --name "$caption" | head -n 1)
  # Without a window manager, Qt's X window is the client area itself;
  # Wine draws its frame inside the X window, with the client area,
  # 726 x 357 pixels, at the bottom, a border in from each side.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  border=$(((WIDTH - 726) / 2))
  top=$((HEIGHT - 357 - border))
  click() { # client x, y
    xdotool mousemove --window "$window" $((border + $1)) $((top + $2)) \
      click 1
    sleep 0.3
  }
  click 212 89        # Master Reference (Fref)
  xdotool key --window "$window" End BackSpace BackSpace BackSpace
  xdotool type --window "$window" --delay 50 300
  click 212 296       # Calculate (Command1)
  sleep 1
fi

xwd -silent -name "$caption" | convert xwd:- "png:$out"
echo "screenshot: saved $out" >&2
