#!/usr/bin/env bash
# Starts corvane.exe under Wine in a virtual X server and saves a PNG of
# its window, to check the real Windows window (fonts, clipping, frame) on
# a machine without Windows or a desktop. With --calculate it first types
# 300 into Master Reference and clicks Calculate, as a user would.
#
#   corvane/win32/screenshot.sh [--calculate] PROGRAM [OUT.png]
#
# PROGRAM is corvane.exe (for example build-windows/corvane/win32/
# corvane.exe); the picture goes to OUT.png, by default corvane-windows.png
# beside PROGRAM. The Wine prefix is the one beside the build, as ./dev
# windows makes it. Installs xvfb, x11-apps, xdotool and imagemagick when
# they are missing; Wine comes with ./dev windows.
set -euo pipefail

calculate=0
if [ "${1:-}" = --calculate ]; then
  calculate=1
  shift
fi
program=$(realpath "${1:?usage: screenshot.sh [--calculate] PROGRAM [OUT.png]}")
out=${2:-$(dirname "$program")/corvane-windows.png}
caption='JT4 / PI4  - 32 bit DDS Design Utility     ORSEL'
build=$(cd "$(dirname "$program")/../.." && pwd)

packages=(xvfb x11-apps xdotool imagemagick)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' \
    || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "screenshot: installing ${missing[*]}" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# The first free display number from :90 up, or $SCREENSHOT_DISPLAY.
display=${SCREENSHOT_DISPLAY:-90}
if [ -z "${SCREENSHOT_DISPLAY:-}" ]; then
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
  done
fi
export DISPLAY=":$display" WINEPREFIX="${WINEPREFIX:-$build/wine}" \
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1024x600x24 -dpi 96 -nolisten tcp &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

"$wine" "$program" &
program_pid=$!

# Wait until the window is mapped and has had time to paint.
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
  # Wine draws the frame itself inside the X window; the client area,
  # 726 x 357 pixels, lies at the bottom, a border in from each side.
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
