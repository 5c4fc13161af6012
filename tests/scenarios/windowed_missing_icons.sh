#!/usr/bin/env bash
# A mission in play drawn with an empty icon folder: the run goes on, each missing icon is
# named once in the log (its file), and the placeholders show where the icons belong.
set -euo pipefail
overrun="$1"; checker="$2"; script="$3"; dir="$4"
rm -rf "$dir"; mkdir -p "$dir/no_icons"
status=0
OVERRUN_ICON_DIR="$dir/no_icons" xvfb-run -a -s "-screen 0 1280x1024x24" "$overrun" --frames 240 \
  --screenshot "$dir/missing.png" --scene Demo_Yard --data-dir "$dir/data" --script "$script" --log "$dir/run.log" \
  >/dev/null 2>&1 || status=$?
[ "$status" -eq 0 ] || { echo "the run ended with status $status" >&2; tail -20 "$dir/run.log" >&2; exit 1; }
for icon in pad_fire pad_reload heal_kit gun_0; do
  n=$(grep -c "icons: missing icon file $dir/no_icons/${icon}_[0-9]*.png; drawing a placeholder" "$dir/run.log" || true)
  [ "$n" -eq 1 ] || { echo "$icon: named $n times in the log, not once" >&2; grep "icons:" "$dir/run.log" >&2 | head; exit 1; }
done
"$checker" --placeholders "$dir/missing.png"
