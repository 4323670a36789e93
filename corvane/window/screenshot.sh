#!/usr/bin/env bash
# Starts corvane in a virtual X server and saves a PNG of its window, to
# check the real window (fonts, clipping, frame) on a machine without a
# desktop.
#
#   corvane/window/screenshot.sh PROGRAM [OUT.png]
#
# PROGRAM is the corvane binary (for example build/corvane/corvane); the
# picture goes to OUT.png, by default corvane.png beside PROGRAM; the
# display number is SCREENSHOT_DISPLAY when set. Installs
# xvfb, x11-apps and imagemagick when they are missing.
set -euo pipefail

program=${1:?usage: screenshot.sh PROGRAM [OUT.png]}
out=${2:-$(dirname "$program")/corvane.png}
caption='JT4 / PI4  - 32 bit DDS Design Utility     ORSEL'

packages=(xvfb x11-apps imagemagick)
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

# The display SCREENSHOT_DISPLAY names, else the first free one from :90 up.
display=${SCREENSHOT_DISPLAY:-90}
while [ -z "${SCREENSHOT_DISPLAY:-}" ] &&
  { [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; }; do
  display=$((display + 1))
done

xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1024x600x24 -dpi 96 -nolisten tcp &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$program" &
program_pid=$!

# Wait until the window is mapped and has had time to paint.
for _ in $(seq 100); do
  if DISPLAY=":$display" xwd -silent -name "$caption" >/dev/null 2>&1; then
    break
  fi
  kill -0 "$program_pid" 2>/dev/null || {
    echo "screenshot: $program ended before its window showed" >&2
    exit 1
  }
  sleep 0.1
done
sleep 1

DISPLAY=":$display" xwd -silent -name "$caption" | convert xwd:- "png:$out"
echo "screenshot: saved $out" >&2
