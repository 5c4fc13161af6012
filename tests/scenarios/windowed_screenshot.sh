#!/usr/bin/env bash
# Runs the game in a window on a private X server, writes its last frame, checks the picture.
set -euo pipefail
overrun="$1"; checker="$2"; script="$3"; out="$4"
rm -f "$out"
xvfb-run -a -s "-screen 0 1280x720x24" "$overrun" --frames 240 --screenshot "$out" --scene Demo_Yard \
  --data-dir "$(dirname "$out")/data_windowed" --script "$script" >/dev/null 2>&1
"$checker" "$out"
