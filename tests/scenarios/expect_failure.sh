#!/usr/bin/env bash
# Runs a command that must fail; passes when it exits non-zero and its output matches.
regex="$1"; shift
out=$("$@" 2>&1) && { echo "expected a failure, got exit 0"; echo "$out"; exit 1; }
echo "$out" | grep -Eq -- "$regex" || { echo "output did not match: $regex"; echo "$out" | tail -20; exit 1; }
echo "failed as expected: $(echo "$out" | grep -E -- "$regex" | head -1)"
