#!/usr/bin/env bash
# The bot plays the same missions twice with one seed, each from a fresh profile: the
# result lines (all but the wall-clock time) must match. Caches and lookups that depend
# on addresses, ids or timing show up here first.
# usage: same_seed_same_result.sh OVERRUN WORKDIR SEED MISSIONS
set -u
exe="$1"; work="$2"; seed="$3"; missions="$4"
run() {
  rm -rf "$work/$1" && mkdir -p "$work/$1"
  "$exe" --headless --autoplay --missions "$missions" --seed "$seed" --data-dir "$work/$1" 2>/dev/null |
    grep -E '^mission [0-9]+: ' | sed -E 's/ wall_s=[0-9.]+//'
}
a=$(run first) || exit 1
b=$(run second) || exit 1
[ -n "$a" ] || { echo "no result line"; exit 1; }
if [ "$a" != "$b" ]; then
  echo "same seed, different results:"; diff <(echo "$a") <(echo "$b"); exit 1
fi
echo "$a"
