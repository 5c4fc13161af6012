#!/usr/bin/env bash
# Runs the look script in a window on a private X server; the two screenshots it writes
# must show different views.
set -euo pipefail
overrun="$1"; checker="$2"; script="$3"; dir="$4"
mkdir -p "$dir"; cd "$dir"; rm -f look_before.png look_after.png
xvfb-run -a -s "-screen 0 1280x720x24" "$overrun" --data-dir "$dir/data_look" --script "$script" >"$dir/look.log" 2>&1 \
  || { tail -20 "$dir/look.log"; exit 1; }
"$checker" look_before.png look_after.png
