#pragma once
// The zombie-wave workload behind `overrun --headless --bench-wave N`: a 100 m yard with
// 20 crates, N real zombies starting on a 40 m ring, and a player target walking a 5 m
// circle. Runs 3000 frames at 60 per second and prints one JSON line of frame times.

namespace game {

/// Runs the workload with `n` zombies; returns 0 (or 1 when it could not be set up).
int run_bench_wave(int n);

}  // namespace game
