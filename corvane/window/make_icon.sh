#!/usr/bin/env bash
# Renders corvane.svg, the one drawing of corvane's icon, into the PNG
# sizes of the desktop's icon theme. Run it after editing the SVG and
# commit the pictures with it; the build itself needs no image tools.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

need=()
# librsvg draws the SVG as the desktop's icon theme does; ImageMagick's own
# SVG reader fills the open arcs and outlines the tone bars.
command -v rsvg-convert >/dev/null || need+=(librsvg2-bin)
# GraphicsMagick's convert takes other options.
convert -version 2>/dev/null | grep -q ImageMagick || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# The PNGs of the hicolor theme, each drawn at its own size. The 32 px one
# is also the window's icon, which the window compiles in as XPM; XPM has
# no partly transparent pixels, so that size keeps 255 colours and
# transparency that is on or off, and the window's copy equals it.
for size in 16 24 48 64 128 256; do
  mkdir -p "$here/icons"
  rsvg-convert -w "$size" -h "$size" "$here/corvane.svg" \
    -o "$here/icons/corvane-$size.png"
done
rsvg-convert -w 32 -h 32 "$here/corvane.svg" |
  convert png:- -background none -alpha background -colors 255 -strip \
    "PNG8:$here/corvane.png"
