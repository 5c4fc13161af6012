#!/usr/bin/env bash
# A headless run to its first frame must not load FFmpeg: its codecs pull in about a
# hundred libraries, which would double the time to the first frame. It loads with the
# first video instead.
# usage: startup_without_ffmpeg.sh OVERRUN WORKDIR
set -u
exe="$1"; work="$2"
rm -rf "$work" && mkdir -p "$work"
libs=$(LD_DEBUG=libs "$exe" --headless --frames 1 --data-dir "$work" 2>&1 >/dev/null) || { echo "run failed"; exit 1; }
if echo "$libs" | grep -Eq 'calling init: .*lib(avcodec|avformat|swscale)'; then
  echo "FFmpeg loaded at start-up:"; echo "$libs" | grep -E 'calling init: .*lib(av|sw)' | head; exit 1
fi
echo "$libs" | grep -q 'calling init:' || { echo "LD_DEBUG gave no library list"; exit 1; }
echo "no FFmpeg before the first frame"
