#!/usr/bin/env bash
# Runs the game in a window on a private X server, once on desktop GL 3.3 core and once on
# an OpenGL ES 3.0 context (--gles), writes the last frame of each, checks both pictures
# and that the two are the same picture. Screenshot runs step a fixed 1/fps per frame, so
# both runs play the same frames.
set -euo pipefail
overrun="$1"; checker="$2"; script="$3"; out="$4"
gles_out="${out%.png}_gles.png"
dir="$(dirname "$out")"
run() {  # PNG LOG extra-args...
  local png="$1" log="$2"; shift 2
  rm -f "$png" "$log"
  rm -rf "$dir/data_windowed"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$overrun" --fps "${fps:-60}" --frames "${frames:-240}" --screenshot "$png" --scene Demo_Yard \
    --data-dir "$dir/data_windowed" --script "${run_script:-$script}" --log "$log" "$@" >/dev/null 2>&1
}
run "$out" "$dir/in_play_gl.log"
# Mesa would hand out ES 3.2; pin it to 3.0, what the game asks for and phones have.
MESA_GLES_VERSION_OVERRIDE=3.0 run "$gles_out" "$dir/in_play_gles.log" --gles
grep -q "render: OpenGL ES 3.0" "$dir/in_play_gles.log" || { echo "the --gles run did not get an OpenGL ES 3.0 context" >&2; grep "render:" "$dir/in_play_gles.log" >&2; exit 1; }
grep -q "render: OpenGL [0-9]" "$dir/in_play_gl.log" || { echo "the desktop run did not get a desktop GL context" >&2; exit 1; }
if grep -h "render: GL error\|render: shader\|render: program" "$dir/in_play_gl.log" "$dir/in_play_gles.log" >&2; then exit 1; fi
"$checker" "$out"
"$checker" "$gles_out"
"$checker" --same "$out" "$gles_out"
# Mid-wave on each graphics preset (the runs above are Medium, the profile's default): lit
# and shadowed ground, and the first skinned zombies in the camera's view (the frame's
# render stats, logged with the screenshot), on the phone's context.
for preset in 0 1 2; do
  preset_script="$dir/in_play_preset_$preset.txt"
  { echo "set_pref_int Graphics_Quality $preset"; cat "$script"; } > "$preset_script"
  preset_out="${out%.png}_preset_$preset.png"
  preset_log="$dir/in_play_preset_$preset.log"
  if [ "$preset" = 1 ]; then preset_out="$gles_out"; preset_log="$dir/in_play_gles.log"; else
    # The same four seconds of play in a third of the frames (the test must stay quick on a busy machine).
    MESA_GLES_VERSION_OVERRIDE=3.0 fps=20 frames=80 run_script="$preset_script" run "$preset_out" "$preset_log" --gles
    "$checker" "$preset_out"
  fi
  "$checker" --shadowed-ground "$preset_out"
  skinned="$(sed -n 's/.*render: frame stats: .* \([0-9][0-9]*\) skinned in view.*/\1/p' "$preset_log" | tail -1)"
  if [ -z "$skinned" ] || [ "$skinned" -lt 1 ]; then
    echo "preset $preset: no skinned zombie in view (${skinned:-no frame stats})" >&2; exit 1
  fi
  echo "preset $preset: $skinned skinned zombies in view"
done
# A portrait window (on the phone's context, with a notch's insets) is letterboxed.
portrait_out="${out%.png}_portrait.png"
MESA_GLES_VERSION_OVERRIDE=3.0 run "$portrait_out" "$dir/in_play_portrait.log" --platform android --size 540x960 \
  --safe-area 0,60,0,30
"$checker" --letterbox "$portrait_out"
