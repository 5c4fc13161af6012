#!/usr/bin/env bash
# run_harness.sh ROOT HARNESS SECONDS: brings the fuzz build up to date and runs one
# harness; exit 77 (skipped) when there is no fuzz build.
root="$1"; h="$2"; seconds="$3"
out="$root/build/fuzz"
[ -f "$out/build.ninja" ] || { echo "no fuzz build (make fuzz makes one): skipped"; exit 77; }
# the harnesses run side by side: one ninja at a time in the shared build folder
flock "$out/.ctest-build.lock" cmake --build "$out" --target "fuzz_$h" >/dev/null ||
  { echo "the fuzz build failed"; exit 1; }
mkdir -p "$out/corpus/$h" "$out/crashes"
"$out/fuzz_$h" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$out/crashes/${h}-" -print_final_stats=1 "$out/corpus/$h" > "$out/$h.ctest.log" 2>&1
rc=$?
grep -E "stat::number_of_executed_units" "$out/$h.ctest.log"
[ $rc -eq 0 ] || tail -40 "$out/$h.ctest.log"
exit $rc
