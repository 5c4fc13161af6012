#!/usr/bin/env bash
# The street mid-wave with skinned zombies close, drawn on desktop GL and on OpenGL ES 3.0:
# neither run may report a GL or shader error, and both must draw the same picture.
set -euo pipefail
overrun="$1"; checker="$2"; script="$3"; dir="$4"
mkdir -p "$dir"
run() {  # PNG LOG extra-args...
  local png="$1" log="$2"; shift 2
  rm -f "$png" "$log"
  rm -rf "$dir/data"
  xvfb-run -a -s "-screen 0 1280x720x24" "$overrun" --size 1280x720 --fps 20 --frames 320 --screenshot "$png" \
    --data-dir "$dir/data" --script "$script" --log "$log" "$@" >/dev/null 2>&1
}
run "$dir/zombies_gl.png" "$dir/zombies_gl.log"
MESA_GLES_VERSION_OVERRIDE=3.0 run "$dir/zombies_gles.png" "$dir/zombies_gles.log" --gles
grep -q "render: OpenGL ES 3.0" "$dir/zombies_gles.log" || { echo "no OpenGL ES 3.0 context" >&2; exit 1; }
if grep -h "render: GL error\|render: shader\|render: program\|model: " "$dir/zombies_gl.log" "$dir/zombies_gles.log" >&2; then exit 1; fi
"$checker" --same "$dir/zombies_gl.png" "$dir/zombies_gles.png"
