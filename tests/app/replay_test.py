#!/usr/bin/env python3
"""Replays through the real executable.

exact BIN DIR MISSION SEED: the bot plays one mission from a fresh profile; its replay,
played again, ends with the same result line and leaves the same profile that the real
run left in prefs.sqlite, and the player's own profile is not touched by the replay.

campaign BIN DIR: the second mission of a two-mission run replays exactly on its own
(the first mission leaves nothing behind that steers the second).

publisher BIN DIR SERVER FIXTURES: missions played in one process on a phone with the
publisher's server answering on loopback (its answers start ad loads at no fixed frame) replay
exactly, each on its own.

files BIN DIR: a run of two missions leaves one replay each; only the newest ten replays
stay; cut-off, damaged, foreign-build and non-replay files are refused with one message.
"""
import glob
import os
import re
import shutil
import sqlite3
import struct
import subprocess
import sys

RESULT = re.compile(r"^mission (\d): (won|lost) kills=\d+ best_streak=\d+ waves=\d+ game_s=[\d.]+ wall_s=[\d.]+$")
# A run of several missions closes with its totals.
TOTAL = re.compile(r"^total: won=\d+ lost=\d+ .* wall_s=[\d.]+$")


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def run(args):
    p = subprocess.run(args, capture_output=True, text=True, timeout=280)
    return p.returncode, p.stdout, p.stderr


def no_wall(line):
    return re.sub(r" wall_s=[\d.]+$", "", line)


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def profile(folder):
    """The stored profile as {key: (kind, value)} with floats as 32-bit values."""
    db = sqlite3.connect(os.path.join(folder, "prefs.sqlite"))
    out = {}
    for key, kind, value in db.execute("SELECT key, kind, value FROM prefs"):
        out[key] = ("f", f32(value)) if kind == 1 else ("i", int(value)) if kind == 0 else ("s", value)
    db.close()
    return out


def unescape(s):
    if s == "%":
        return ""
    return re.sub(r"%([0-9A-F]{2})", lambda m: chr(int(m.group(1), 16)), s)


def recorded_final_profile(text):
    out = {}
    for line in text.splitlines():
        t = line.split(" ")
        if t[0] != "final":
            continue
        kind, key, value = t[1], unescape(t[2]), t[3]
        out[key] = (kind, f32(float.fromhex(value)) if kind == "f" else int(value) if kind == "i" else unescape(value))
    return out


def replays(folder):
    return sorted(glob.glob(os.path.join(folder, "replays", "*.replay")))


def autoplay(binary, folder, missions, seed):
    rc, out, err = run([binary, "--headless", "--autoplay", "--missions", missions, "--seed", str(seed),
                        "--data-dir", folder])
    if rc != 0:
        fail(f"autoplay {missions} seed {seed} exited {rc}:\n{out}{err}")
    lines = out.splitlines()
    if lines and "-" in missions and TOTAL.match(lines[-1]):
        lines = lines[:-1]
    if not lines or not all(RESULT.match(l) for l in lines):
        fail(f"piped autoplay printed more than result lines:\n{out}")
    if err:
        fail(f"piped autoplay wrote to stderr:\n{err}")
    return lines


def replay(binary, folder, file):
    return run([binary, "--headless", "--replay", file, "--data-dir", folder])


def exact(binary, folder, mission, seed):
    shutil.rmtree(folder, ignore_errors=True)
    lines = autoplay(binary, folder, mission, seed)
    files = replays(folder)
    if len(files) != 1:
        fail(f"expected one replay after one mission, found {files}")
    with open(files[0]) as f:
        text = f.read()
    real = profile(folder)
    if recorded_final_profile(text) != real:
        fail(f"the replay's final profile is not the one the run left:\n{recorded_final_profile(text)}\n{real}")
    if real.get("Player_Cash", ("i", 0))[1] <= 500 and "won" in lines[0]:
        fail(f"a won mission's recorded profile holds no reward: {real}")

    rc, out, err = replay(binary, folder, files[0])
    got = out.splitlines()
    if rc != 0 or len(got) != 2:
        fail(f"replay exited {rc}:\n{out}{err}")
    if no_wall(got[0]) != no_wall(lines[0]) or not RESULT.match(got[0]):
        fail(f"result line differs:\n  run:    {lines[0]}\n  replay: {got[0]}")
    if not got[1].startswith("replay: the same result and profile as recorded"):
        fail(f"no verdict: {got[1]}")
    if profile(folder) != real:
        fail("the replay changed the player's own profile")
    if len(replays(folder)) != 1:
        fail("playing a replay recorded another one")
    print(f"ok: {got[0]}")


def fnv1a(data):
    h = 0xcbf29ce484222325
    for b in data:
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def refused(binary, folder, path, want):
    rc, out, err = replay(binary, folder, path)
    lines = err.strip().splitlines()
    if rc != 4 or out or len(lines) != 1 or want not in lines[0]:
        fail(f"{os.path.basename(path)}: expected exit 4 and one line with '{want}', got {rc}:\n{out}{err}")
    print(f"refused: {lines[0]}")


def campaign(binary, folder):
    shutil.rmtree(folder, ignore_errors=True)
    lines = autoplay(binary, folder, "1-2", 7)
    second = [f for f in replays(folder) if "mission2" in f]
    if len(second) != 1:
        fail(f"expected one replay of mission 2, found {replays(folder)}")
    rc, out, err = replay(binary, folder, second[0])
    got = out.splitlines()
    if rc != 0 or not got or no_wall(got[0]) != no_wall(lines[-1]):
        fail(f"mission 2 after mission 1 in one process did not replay the same (exit {rc}):\n"
             f"  run:    {lines[-1]}\n{out}{err}")
    print(f"ok: {got[0]}")


def publisher(binary, folder, server, fixtures):
    shutil.rmtree(folder, ignore_errors=True)
    tables = os.path.join(folder, "tables")
    data = os.path.join(folder, "data")
    os.makedirs(tables)
    log = os.path.join(folder, "requests.log")
    srv = subprocess.Popen([server, fixtures, log], stdout=subprocess.PIPE, text=True)
    try:
        port = None
        for line in srv.stdout:
            if line.startswith("port "):
                port = line.split()[1]
                break
        if not port:
            fail("the publisher did not start")
        base = f"http://127.0.0.1:{port}"
        with open(os.path.join(fixtures, "links.json")) as f:
            links = f.read().replace("{BASE}", base)
        with open(os.path.join(tables, "links.json"), "w") as f:
            f.write(links)
        env = dict(os.environ, OVERRUN_DATA_DIR=tables, OVERRUN_API_KEY="Sc3nar1oK3ySc3nar1oK3yX")
        # Four missions in one process, two of them on the same level one after the other.
        p = subprocess.run([binary, "--headless", "--platform", "android", "--autoplay", "--missions", "4-7",
                            "--seed", "2", "--data-dir", data, "--publisher-url", base],
                           capture_output=True, text=True, timeout=280, env=env)
        if p.returncode != 0:
            fail(f"autoplay with the publisher exited {p.returncode}:\n{p.stdout}{p.stderr}")
    finally:
        srv.kill()
        srv.wait()
    with open(log) as f:
        asked = f.read()
    if "/api/PlacementData/get" not in asked:
        fail(f"the game never asked the publisher for its placements:\n{asked}")
    lines = [l for l in p.stdout.splitlines() if RESULT.match(l)]
    files = replays(data)
    if len(files) < 4 or len(lines) != len(files):
        fail(f"expected a replay for each of the missions, got {lines} and {files}")
    for line, file in zip(lines, files):
        rc, out, err = replay(binary, data, file)
        got = out.splitlines()
        if rc != 0 or not got or no_wall(got[0]) != no_wall(line):
            fail(f"{os.path.basename(file)} did not replay the same (exit {rc}):\n  run:    {line}\n{out}{err}")
        print(f"ok: {got[0]}")


def files(binary, folder):
    shutil.rmtree(folder, ignore_errors=True)
    autoplay(binary, folder, "1-2", 3)
    first = replays(folder)
    # One file per try: mission 1 may take several before mission 2.
    missions = [re.search(r"mission(\d)", f).group(1) for f in first]
    if not missions or missions[0] != "1" or missions[-1] != "2" or set(missions) != {"1", "2"}:
        fail(f"expected replays of missions 1 and 2, found {first}")
    rc, out, err = replay(binary, folder, first[0])
    if rc != 0:
        fail(f"mission 1 (the first of a two-mission run) did not replay the same:\n{out}{err}")

    with open(first[-1], "rb") as f:
        data = f.read()
    bad = os.path.join(folder, "bad")
    os.makedirs(bad)

    def write(name, content):
        p = os.path.join(bad, name)
        with open(p, "wb") as f:
            f.write(content)
        return p

    refused(binary, folder, write("cut.replay", data[: len(data) // 2]), "is truncated")
    refused(binary, folder, write("cut_at_line.replay", data[: data.rfind(b"\nsum ") + 1]), "is truncated")
    middle = data.find(b"\nf ", len(data) // 2)
    flipped = bytearray(data)
    flipped[middle + 3] = ord("6") if flipped[middle + 3] != ord("6") else ord("7")
    refused(binary, folder, write("flipped.replay", bytes(flipped)), "is damaged")
    # Another build: a well-formed file whose build line names another executable.
    body = re.sub(rb"\nbuild [0-9a-f]+\n", b"\nbuild 0123456789abcdef\n", data[: data.rfind(b"\nsum ") + 1])
    other = body + b"sum %016x\n" % fnv1a(body)
    refused(binary, folder, write("other_build.replay", other), "recorded by another build")
    refused(binary, folder, write("notes.replay", b"mission 6 was fun\n"), "is not a replay file")
    refused(binary, folder, os.path.join(bad, "absent.replay"), "cannot read")

    # The newest ten stay: nine more missions make eleven or more, and the oldest go.
    for seed in range(1, 10):
        autoplay(binary, folder, "9", seed)
    kept = replays(folder)
    if len(kept) != 10 or first[0] in kept or first[-1] not in kept:
        fail(f"expected the newest ten replays, found {len(kept)}: {kept}")
    print("ok: files")


if __name__ == "__main__":
    mode, binary, folder = sys.argv[1], sys.argv[2], sys.argv[3]
    if mode == "exact":
        exact(binary, folder, sys.argv[4], int(sys.argv[5]))
    elif mode == "campaign":
        campaign(binary, folder)
    elif mode == "publisher":
        publisher(binary, folder, sys.argv[4], sys.argv[5])
    else:
        files(binary, folder)
