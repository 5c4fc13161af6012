#!/usr/bin/env bash
# Renders every line of lines.txt with espeak-ng into OUT_DIR/NAME.wav, then touches
# OUT_DIR/voices.stamp. Same espeak-ng, same bytes: the voice and its settings are fixed.
set -euo pipefail
espeak="$1" lines="$2" out="$3"
mkdir -p "$out"
while IFS='|' read -r name text; do
  case "$name" in ''|'#'*) continue ;; esac
  "$espeak" -v en-us+m3 -s 145 -p 28 -a 180 -g 2 -w "$out/$name.wav" "$text"
done < "$lines"
touch "$out/voices.stamp"
