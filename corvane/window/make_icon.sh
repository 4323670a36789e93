#!/usr/bin/env bash
# Renders corvane.svg into corvane.png, the 32 x 32, 256-colour desktop
# icon that the build installs, and the same pixels as corvane.xpm, which
# the window compiles in: Qt reads XPM without its image plugins. Run it
# after editing the SVG and commit all three files; the build itself needs
# no image tools.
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
# Without dithering the colours stay exactly those of the PNG.
convert "$here/corvane.png" +dither "$here/corvane.xpm"
# Named so as not to clash with the program's namespace.
sed -i 's/^static const char \*corvane\[\]/static const char *const kFormIconXpm[]/' \
  "$here/corvane.xpm"

# --- The Windows icon: corvane/win32/corvane.ico -------------------------
# The program file's icon for Explorer and the window's frame, at the four
# sizes Windows asks for: 16 and 32 (small and large icons at 96 dpi), 48
# (Explorer's medium view) and 256 (large views and high-dpi screens). Each
# size is drawn from the SVG itself, not scaled from another size.
ico_parts=()
for size in 16 32 48 256; do
  part=$(mktemp --suffix=".png")
  convert -background none -density $((96 * size / 32)) "$here/corvane.svg" \
    -resize "${size}x${size}" -strip "PNG32:$part"
  ico_parts+=("$part")
done
convert "${ico_parts[@]}" "$here/../win32/corvane.ico"
rm -f "${ico_parts[@]}"
