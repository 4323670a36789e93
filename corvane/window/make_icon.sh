#!/usr/bin/env bash
# Renders corvane.svg into corvane.png, the 32 x 32, 256-colour window and
# desktop icon that the build embeds and installs. Run it after editing the
# SVG and commit both files; the build itself needs no image tools.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if ! command -v convert >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends imagemagick
fi
convert -background none -density 96 "$here/corvane.svg" -resize 32x32 \
  -colors 255 -strip "PNG8:$here/corvane.png"
