// Runs the zombie-wave workload: `zombie_bench_wave [N]` (default 60) prints its JSON line.
#include <cstdlib>

#include "game/zombies/bench_wave.h"

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 60;
    return game::run_bench_wave(n);
}
