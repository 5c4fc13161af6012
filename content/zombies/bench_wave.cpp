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
#include "engine/input/input.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers_and_tags.h"
#include "game/player/Player_manager_script.h"
#include "game/player/playercontroller.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "game/player/playerrotate.h"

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
    PlayerRigOptions o;
    o.position = engine::Vec3(5.0f, 0.05f, 0.0f);  // on the circle, facing along it (+Z)
    o.hud = false;
    b.rig = build_player_rig(o);
    b.player = b.rig.root;
    b.player->add_component<Player_manager_script>();  // zombies find their target here
    if (b.rig.controller) {
        b.rig.controller->normalspeed = 2.5f;
        // Blows and thrown objects may land between two top-ups: the player never falls.
        b.rig.controller->set_health_floor(1.0f);
    }

    const engine::Prefab zombie = homeless_zombie();
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        b.zombies.push_back(engine::instantiate(zombie, engine::Vec3(40.0f * std::cos(a), 0.0f, 40.0f * std::sin(a)),
                                                engine::math::identity()));
    }
    return b;
}

void step_bench_player(WaveBench& b) {
    if (!b.rig.controller) return;
    b.rig.controller->hitpoints = b.rig.controller->maxhitpoints;
    engine::VirtualInput& in = engine::input().touch_controls();
    in.set_axis("Vertical", 1.0f);
    // Pure pursuit of a point 0.5 rad further round the circle: holds the 5 m radius
    // whatever the look smoothing does to the heading.
    const engine::Vec3 p = b.player->transform()->position();
    const float phi = std::atan2(p.z, p.x) + 0.5f;
    const float dx = 5.0f * std::cos(phi) - p.x, dz = 5.0f * std::sin(phi) - p.z;
    const float want = std::atan2(dx, dz) * 57.29578f;
    float err = std::fmod(want - b.player->transform()->euler_angles().y + 540.0f, 360.0f) - 180.0f;
    const float sens = b.rig.look ? std::max(b.rig.look->sensitivityX, 0.01f) : 0.3f;
    in.set_axis("Mouse X", std::clamp(err * 0.5f / sens, -10.0f, 10.0f));
}

namespace {
// Both of its spheres hold the player: it stands where it attacks from. Counted by place,
// not by swing, so the phase of the attack cycles does not matter.
bool in_reach(engine::GameObject* z) {
    auto* m = z ? z->get_component<EnmyMovement_Script>() : nullptr;
    return m && m->PlayerinSearchRadius && m->PlayerinAttackRadius;
}
}  // namespace

int bench_attackers(const WaveBench& b) {
    int n = 0;
    for (engine::GameObject* z : b.zombies) n += in_reach(z) ? 1 : 0;
    return n;
}

void mark_attackers(const WaveBench& b, std::vector<char>& reached) {
    for (std::size_t i = 0; i < b.zombies.size() && i < reached.size(); ++i)
        if (in_reach(b.zombies[i])) reached[i] = 1;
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
    constexpr int kCrowdFrame = 2400;  // the crowd has long closed round the player by then
    std::vector<double> us;
    us.reserve(kFrames);
    int attackers = 0;
    // And how many have stood within reach at some frame by then: one frame may catch the
    // crowd mid-shuffle, this one does not.
    std::vector<char> reached(b.zombies.size(), 0);
    for (int f = 0; f < kFrames; ++f) {
        const auto t0 = std::chrono::steady_clock::now();
        content::step_bench_player(b);
        world.step(kDt);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        if (f + 1 == kCrowdFrame) attackers = content::bench_attackers(b);
        if (f + 1 <= kCrowdFrame) content::mark_attackers(b, reached);
    }
    engine::log::set_terminal(true);
    double sum = 0.0;
    for (double v : us) sum += v;
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    auto pct = [&](double p) { return sorted[static_cast<std::size_t>(p * (sorted.size() - 1))]; };
    std::printf("{\"agents\": %d, \"frames\": %d, \"frame_us_mean\": %.1f, \"frame_us_p50\": %.1f, \"frame_us_p99\": %.1f, "
                "\"attackers_at_%d\": %d, \"reached_by_%d\": %d}\n",
                n, kFrames, sum / kFrames, pct(0.5), pct(0.99), kCrowdFrame, attackers, kCrowdFrame,
                static_cast<int>(std::count(reached.begin(), reached.end(), 1)));
    std::fflush(stdout);
    return 0;
}

}  // namespace game
