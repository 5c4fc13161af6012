#!/usr/bin/env bash
# The wave workload with N zombies: how many have stood within attack reach of the player
# by frame 2400 must stay within 15% of WANT. Guards the crowd settings (avoidance, query
# range, re-path timing) against a cheaper crowd that no longer lets zombies through.
# usage: crowd_reaches_player.sh OVERRUN N WANT WORKDIR
set -u
exe="$1"; n="$2"; want="$3"; work="$4"
rm -rf "$work" && mkdir -p "$work"  # a data folder of its own: one game per folder
line=$("$exe" --headless --bench-wave "$n" --data-dir "$work" 2>/dev/null | grep '"agents"') || { echo "no bench line"; exit 1; }
echo "$line"
got=$(echo "$line" | sed -nE 's/.*"reached_by_2400": ([0-9]+).*/\1/p')
[ -n "$got" ] || { echo "no count of zombies that reached the player"; exit 1; }
lo=$(( want * 85 / 100 )); hi=$(( (want * 115 + 99) / 100 ))
if [ "$got" -lt "$lo" ] || [ "$got" -gt "$hi" ]; then
  echo "zombies within reach by frame 2400: $got, want $lo..$hi"; exit 1
fi
