#!/usr/bin/env python3
"""A headless run starts without the window, GL, sound and video libraries.

startup_test.py BIN DIR

The bot's missions and the benchmarks run headless by the thousand: the loader maps none of
SDL, libGL, OpenAL or FFmpeg (nor what they pull in) for them, and the run still plays its
frames.
"""
import json
import os
import re
import shutil
import subprocess
import sys

HEAVY_LIBS = re.compile(r"file=(\S*(libSDL2|libGL\.|libGLX|libopenal|libpulse|libX11|libavcodec|libavformat)\S*)")


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def main():
    binary, folder = sys.argv[1], sys.argv[2]
    shutil.rmtree(folder, ignore_errors=True)
    env = dict(os.environ, LD_DEBUG="files")
    run = subprocess.run([binary, "--headless", "--data-dir", folder, "--frames", "3", "--fast", "--bench"],
                         env=env, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        fail("headless run exited %d: %s" % (run.returncode, run.stderr[-2000:]))
    loaded = sorted({m.group(1) for m in HEAVY_LIBS.finditer(run.stderr)})
    if loaded:
        fail("a headless run loaded " + ", ".join(loaded))
    if not re.search(r"file=\S*libc\.so", run.stderr):
        fail("LD_DEBUG=files listed no libraries: the check saw nothing")
    bench = json.loads(run.stdout.strip().splitlines()[-1])
    if bench.get("frames") != 3 or not bench.get("startup_ms", 0) > 0:
        fail("unexpected bench line: %s" % run.stdout)
    print("ok: headless start-up without window libraries, %.1f ms to the first frame" % bench["startup_ms"])


if __name__ == "__main__":
    main()
