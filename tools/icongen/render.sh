#!/usr/bin/env bash
# Rasterises every SVG that icongen wrote in SVG_DIR into OUT_DIR: each icon at 64, 128
# and 256 pixels tall (NAME_64.png ...), the city map at its own size (city_map.png); the
# PNGs already there (the guns gunicons rendered, which the offers show) go along as they
# are; then touches OUT_DIR/icons.stamp. Same rsvg-convert, same bytes.
set -euo pipefail
rsvg="$1" svgs="$2" out="$3"
mkdir -p "$out"
rm -f "$out"/*.png  # an icon dropped from icongen goes too
for f in "$svgs"/*.png; do [ -e "$f" ] && cp "$f" "$out/"; done
for f in "$svgs"/*.svg; do
  name="$(basename "$f" .svg)"
  if [ "$name" = city_map ]; then
    "$rsvg" -w 2000 -h 1300 -o "$out/$name.png" "$f"
    continue
  fi
  for h in 64 128 256; do
    "$rsvg" -h "$h" -a -o "$out/${name}_$h.png" "$f"
  done
done
touch "$out/icons.stamp"
