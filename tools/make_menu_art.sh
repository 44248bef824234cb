#!/usr/bin/env bash
# Rasterises the course menus' SVG art (scenes/menus/art) into assets/Menus, keeping the folder
# layout (the menus load "Menus/Level Menu/L<id>", "Menus/Unit Menu/tags/tag0001" ...). The level
# pictures are also drawn small as the sub menu's level badges ("Menus/Sub Menu/level/000<id>").
# Re-runnable; the outputs are committed. Needs rsvg-convert (librsvg2-bin) and the Andika font;
# neither is needed to build or test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="$root/scenes/menus/art"
out="$root/assets/Menus"
mkdir -p "$out"

while IFS= read -r -d '' svg; do
    rel="${svg#"$src"/}"
    dest="$out/${rel%.svg}.png"
    mkdir -p "$(dirname "$dest")"
    # Each picture at its own drawing size: one SVG unit is one design pixel.
    rsvg-convert --format=png --output="$dest" "$svg"
done < <(find "$src" -name '*.svg' -print0 | sort -z)

mkdir -p "$out/Sub Menu/level"
for svg in "$src/Level Menu"/L*.svg; do
    id="$(basename "$svg" .svg)"
    id="${id#L}"
    rsvg-convert --format=png --width=220 --height=220 --output="$out/Sub Menu/level/000$id.png" "$svg"
done
echo "menu art written to $out"
