#pragma once
// The wave workload's world, shared by the app's bench mode and the benchmark binary.

#include <cstdint>
#include <vector>

#include "content/player/player_prefabs.h"
#include "engine/core/world.h"

namespace content {

struct WaveBench {
    engine::GameObject* player = nullptr;  // the rig's root
    PlayerRig rig;
    std::vector<engine::GameObject*> zombies;
    float angle = 0.0f;  // of the player on its circle, radians
};

/// The yard (ground and 20 crates from a seeded draw, none within 8 m of the centre) and
/// its navigation mesh, in the current world.
void build_bench_yard(std::uint64_t seed = 7);
/// Yard positions of the 20 crates for a seed: used by the bare side of the benchmark.
std::vector<engine::Vec3> bench_crate_positions(std::uint64_t seed = 7);
/// The yard, the player rig (walking at 2.5 m/s, no HUD) and `n` zombies of the real
/// prefab on the 40 m ring.
WaveBench build_wave_bench(int n, std::uint64_t seed = 7);
/// Steers the player through its virtual inputs along the 5 m circle round the centre and
/// tops its health up, so zombies keep walking and striking all run long. Call before
/// each frame.
void step_bench_player(WaveBench& b);
/// Zombies within attack reach of the player: how many the crowd lets through.
int bench_attackers(const WaveBench& b);
/// Marks (in `reached`, one entry per zombie) those within attack reach now.
void mark_attackers(const WaveBench& b, std::vector<char>& reached);

}  // namespace content
