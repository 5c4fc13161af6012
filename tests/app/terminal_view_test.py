#!/usr/bin/env python3
"""The terminal as the window of a headless run, through the real executable.

terminal_view_test.py BIN RUN_GAME DIR

1. `make run` without a display (scripts/run-game, no arguments) on a pseudo-terminal: the
   live view shows a frame of the map around the player and the HUD line, at real-time pace,
   with no debug log on the terminal; Ctrl-C gives the cursor back.
2. Piped: only the result lines, nothing on stderr; the debug log is in the data folder
   (the last three runs kept) and --verbose mirrors it to the terminal.
"""
import json
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import time
import fcntl
import termios

ANSI = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")
HUD = re.compile(r"^Health (\d+)  Wave \d+  Kills \d+(?:/\d+)?  Streak \d+  Ammo (\d+/\d+|-)  Time (\d+):(\d\d)$")
RESULT = re.compile(r"^mission \d: (won|lost) kills=\d+ best_streak=\d+ waves=\d+ game_s=[\d.]+ wall_s=[\d.]+$")


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def read_for(fd, seconds):
    out = b""
    end = time.time() + seconds
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.1)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
    return out


def last_frame(text):
    """The last complete drawing of the view, as plain lines."""
    frames = text.split("\x1b[2KOverrun  ")
    for raw in reversed(frames[1:]):
        lines = [ANSI.sub("", l) for l in ("Overrun  " + raw).replace("\r", "").split("\n")]
        lines = [l for l in lines]
        if len(lines) >= 27 and lines[26].startswith("^>v< you"):
            return lines[:27]
    return None


def live_view(binary, run_game, folder):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["XDG_DATA_HOME"] = os.path.join(folder, "xdg")
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(run_game, [run_game, binary], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
    started = time.time()
    out = read_for(fd, 4.0)
    elapsed = time.time() - started
    os.kill(pid, signal.SIGINT)
    out += read_for(fd, 3.0)
    os.waitpid(pid, 0)
    os.close(fd)
    text = out.decode("utf-8", "replace")

    frame = last_frame(text)
    if not frame:
        fail("no complete frame of the live view on the terminal:\n" + ANSI.sub("", text)[-3000:])
    print("\n".join(frame))
    header, top, rows, bottom, hud, event = frame[0], frame[1], frame[2:23], frame[23], frame[24], frame[25]
    if not header.startswith("Overrun  Street_RunIn"):
        fail(f"header names no mission scene: {header!r}")
    if not re.fullmatch(r"\+-{61}\+", top) or bottom != top:
        fail(f"map border: {top!r} / {bottom!r}")
    if not all(len(r) == 63 and r[0] == "|" and r[-1] == "|" for r in rows):
        fail("map rows are not 61 cells between borders")
    if rows[10][31] not in "^>v<":
        fail(f"no player arrow at the centre of the map: {rows[10]!r}")
    if sum(r.count("#") for r in rows) < 20:
        fail("the map shows no walls around the player")
    m = HUD.match(hud)
    if not m:
        fail(f"HUD line: {hud!r}")
    # Full health as the HUD shows it (a tenth of the health in data/balance.json).
    balance = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "balance.json")
    with open(balance) as f:
        full = round(json.load(f)["PlayerHealth"] / 10)
    if int(m.group(1)) != full:
        fail(f"the mission starts at full health ({full}): {hud!r}")
    game_seconds = int(m.group(3)) * 60 + int(m.group(4))
    # Real time: game time keeps to the wall clock (the mission runs 100x faster with --fast).
    if game_seconds > elapsed + 1.5:
        fail(f"{game_seconds} s of game time in {elapsed:.1f} s: not real-time pace")
    if not event.startswith("Event: "):
        fail(f"event line: {event!r}")
    for noise in ("Deploying Zombie Dog", "0.000000", "warning:", "error:"):
        if noise in text:
            fail(f"the debug log reached the terminal ({noise!r})")
    if "\x1b[?25h" not in text[text.rfind("\x1b[2KOverrun"):]:
        fail("Ctrl-C left the cursor hidden")


def piped(binary, folder):
    data = os.path.join(folder, "piped")
    shutil.rmtree(data, ignore_errors=True)
    args = [binary, "--headless", "--autoplay", "--missions", "1", "--seed", "1", "--data-dir", data]
    for run in range(4):
        p = subprocess.run(args, capture_output=True, text=True, timeout=120)
        lines = p.stdout.splitlines()
        if p.returncode != 0 or len(lines) != 1 or not RESULT.match(lines[0]):
            fail(f"piped run printed more than its result line (exit {p.returncode}):\n{p.stdout}")
        if p.stderr:
            fail(f"piped run wrote to stderr:\n{p.stderr}")
    logs = sorted(os.listdir(os.path.join(data, "logs")))
    if logs != ["overrun.1.log", "overrun.2.log", "overrun.log"]:
        fail(f"expected the last three runs' logs, found {logs}")
    with open(os.path.join(data, "logs", "overrun.log")) as f:
        log = f.read()
    if "replay: mission 1 recorded" not in log:
        fail("the run's debug log is not in the data folder")

    p = subprocess.run(args + ["--verbose"], capture_output=True, text=True, timeout=120)
    with open(os.path.join(data, "logs", "overrun.log")) as f:
        log = f.read().splitlines()
    mirrored = p.stderr.splitlines()
    if not mirrored or mirrored != log:
        fail(f"--verbose mirrors the log: {len(mirrored)} lines on stderr, {len(log)} in the file")
    if len(p.stdout.splitlines()) != 1:
        fail("--verbose changed the result lines")


if __name__ == "__main__":
    binary, run_game, folder = sys.argv[1], sys.argv[2], sys.argv[3]
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    live_view(binary, run_game, folder)
    piped(binary, folder)
    print("ok")
