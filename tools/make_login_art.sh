#!/usr/bin/env bash
# Rasterises the start-up and login scenes' drawings (scenes/login/art/*.svg) into
# assets/Login/*.png. Re-runnable; the PNGs are committed, so the build needs no SVG tools.
# Needs rsvg-convert (Debian: librsvg2-bin) and, for smaller files, optipng when present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
src="$root/scenes/login/art"
out="$root/assets/Login"
command -v rsvg-convert >/dev/null || { echo "make_login_art: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2; exit 1; }
mkdir -p "$out"

# name  width height (pixels of the PNG; the scenes size them in design pixels)
while read -r name w h; do
  [ -z "$name" ] && continue
  rsvg-convert --width "$w" --height "$h" --keep-aspect-ratio --format png \
    --output "$out/$name.png" "$src/$name.svg"
  if command -v optipng >/dev/null; then optipng -quiet -o2 "$out/$name.png"; fi
done <<'LIST'
background 960 540
field 128 128
checkbox 128 128
tick 128 128
logo 320 320
icon_account 256 256
icon_phone 256 256
icon_rocket 256 256
icon_clock 256 256
icon_lock 256 256
icon_class 256 256
LIST
echo "make_login_art: wrote $(ls "$out" | wc -l) pictures to assets/Login"
