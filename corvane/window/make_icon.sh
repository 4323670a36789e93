#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders corvane.svg, the one drawing of corvane's icon, into the PNG
# sizes of the desktop's icon theme. Run it after editing the SVG and
# commit the pictures with it; the build itself needs no image tools.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# librsvg draws the SVG as the desktop's icon theme does.
if ! command -v rsvg-convert >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends librsvg2-bin
fi

# The PNGs of the hicolor theme, each drawn at its own size. The 32 px one
# is also the window's icon, which the window compiles in as a Qt resource
# from beside its code.
mkdir -p "$here/icons"
for size in 16 24 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$here/corvane.svg" \
    -o "$here/icons/corvane-$size.png"
done
rsvg-convert -w 32 -h 32 "$here/corvane.svg" -o "$here/corvane.png"

# --- The Windows icon: corvane/win32/corvane.ico -------------------------
# The program file's icon for Explorer and the window's frame, at the four
# sizes Windows asks for: 16 and 32 (small and large icons at 96 dpi), 48
# (Explorer's medium view) and 256 (large views and high-dpi screens). Each
# size is drawn from the SVG itself, not scaled from another size;
# ImageMagick only joins the PNGs into one icon file.
if ! command -v convert >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends imagemagick
fi
ico_parts=()
for size in 16 32 48 256; do
  part=$(mktemp --suffix=".png")
  rsvg-convert -w "$size" -h "$size" "$here/corvane.svg" -o "$part"
  ico_parts+=("$part")
done
convert "${ico_parts[@]}" "$here/../win32/corvane.ico"
rm -f "${ico_parts[@]}"
