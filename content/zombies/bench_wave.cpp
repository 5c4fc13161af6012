#include "game/zombies/bench_wave.h"

#include "content/zombies/bench_wave.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "content/zombies/zombie_prefabs.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers_and_tags.h"
#include "game/mission/Player_manager_script.h"

namespace content {

std::vector<engine::Vec3> bench_crate_positions(std::uint64_t seed) {
    engine::Rng rng(seed);
    std::vector<engine::Vec3> out;
    while (out.size() < 20) {
        // Cells of a 2 m grid inside the yard, away from the walls.
        const float x = -46.0f + 2.0f * static_cast<float>(rng.range(0, 47));
        const float z = -46.0f + 2.0f * static_cast<float>(rng.range(0, 47));
        if (std::sqrt(x * x + z * z) < 8.0f + 1.5f) continue;  // whole crate at least 8 m out
        const engine::Vec3 p(x, 1.0f, z);
        if (std::find(out.begin(), out.end(), p) != out.end()) continue;
        out.push_back(p);
    }
    return out;
}

void build_bench_yard(std::uint64_t seed) {
    engine::GameObject* ground = engine::GameObject::create("Yard");
    ground->transform()->set_position(engine::Vec3(0.0f, -0.5f, 0.0f));
    ground->add_component<engine::BoxCollider>()->set_size(engine::Vec3(100.0f, 1.0f, 100.0f));
    for (const engine::Vec3& p : bench_crate_positions(seed)) {
        engine::GameObject* crate = engine::GameObject::create("Crate");
        crate->transform()->set_position(p);
        crate->add_component<engine::BoxCollider>()->set_size(engine::Vec3(2.0f));
    }
    engine::World::current().system<engine::NavSystem>().rebuild();
}

WaveBench build_wave_bench(int n, std::uint64_t seed) {
    WaveBench b;
    build_bench_yard(seed);
    // A kinematic capsule stands in for the player: zombies find it through the player slot
    // and its layer, and hurt nobody (no playercontroller).
    engine::GameObject* player = engine::GameObject::create("Player");
    player->set_tag(std::string(game::tags::kPlayer));
    player->set_layer(kPlayerLayer);
    player->transform()->set_position(engine::Vec3(5.0f, 1.0f, 0.0f));
    auto* cap = player->add_component<engine::CapsuleCollider>();
    cap->set_radius(0.4f);
    cap->set_height(1.8f);
    player->add_component<engine::Rigidbody>()->set_is_kinematic(true);
    player->add_component<Player_manager_script>();
    b.player = player;

    const engine::Prefab zombie = homeless_zombie();
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        b.zombies.push_back(engine::instantiate(zombie, engine::Vec3(40.0f * std::cos(a), 0.0f, 40.0f * std::sin(a)),
                                                engine::math::identity()));
    }
    return b;
}

void step_bench_player(WaveBench& b, float dt) {
    b.angle += (2.5f / 5.0f) * dt;
    b.player->transform()->set_position(engine::Vec3(5.0f * std::cos(b.angle), 1.0f, 5.0f * std::sin(b.angle)));
}

}  // namespace content

namespace game {

int run_bench_wave(int n) {
    if (n < 0) n = 0;
    engine::log::set_terminal(false);
    engine::World world;
    content::WaveBench b = content::build_wave_bench(n);
    constexpr int kFrames = 3000;
    constexpr double kDt = 1.0 / 60.0;
    std::vector<double> us;
    us.reserve(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        content::step_bench_player(b, static_cast<float>(kDt));
        world.step(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    engine::log::set_terminal(true);
    double sum = 0.0;
    for (double v : us) sum += v;
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) { return sorted[static_cast<std::size_t>(p * (sorted.size() - 1))]; };
    std::printf("{\"agents\": %d, \"frames\": %d, \"frame_us_mean\": %.1f, \"frame_us_p50\": %.1f, \"frame_us_p99\": %.1f}\n",
                n, kFrames, sum / kFrames, pct(0.5), pct(0.99));
    std::fflush(stdout);
    return 0;
}

}  // namespace game
