// The street level mid-wave through the real renderer, on each quality preset: the game's
// own scene load (mission 6), the run-in skipped as a finger would, 30 zombies walking at
// the player in view, then frames drawn into a 1280x720 window (Xvfb when there is no
// display). Reports draw calls, triangles (shadow pass included) and texture memory per
// preset, against the budgets: High <= 120 draw calls, 250k triangles, 160 MB of textures;
// Low <= 60, 80k, 48 MB. Texture memory counts material, sheet and font textures with
// their mip chains and the shadow map; the window's render targets are apart (targets_mb).
// `within_budget` is 1 when the preset keeps its three budgets (Medium: High's).
//
// BM_Ours_StreetColdLoad starts the game itself (headless, a fresh data folder), loads the
// street and reads the `street_load_ms` its --bench line prints: a cold start each time,
// textures decoded, models read and navigation built. It fails past 1 s.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/scenes.h"
#include "content/levels/street_level.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "engine/window/window.h"
#include "game/common/profile_keys.h"
#include "tests/engine/render/xvfb.h"

using namespace engine;

namespace {

struct MissionScene {
    Window window;  // first: the world (and its GL objects) goes before the context
    std::unique_ptr<PreferenceStore> store = PreferenceStore::in_memory();
    std::unique_ptr<World> world;
    bool ok = false;

    explicit MissionScene(Quality q) {
        if (!test_display::ensure()) return;
        log::set_terminal(false);
        Prefs::install(store.get());
        store->set_int("Mission_ID_", 6);
        store->set_int(std::string(game::profile::kQuality), static_cast<int>(q));
        WindowOptions o;
        o.vsync = false;
        o.width = 1280;
        o.height = 720;
        if (!window.open(o)) return;
        world = std::make_unique<World>();
        if (!world->system<RenderSystem>().attach(&window)) return;
        content::register_scenes(*world);
        if (!world->scenes().load_scene_now(content::kStreetLevelScene)) return;
        for (int i = 0; i < 30; ++i) world->step(1.0 / 60.0);
        GameObject* skip = world->find("SkipButton");
        auto* b = skip ? skip->get_component<Button>() : nullptr;
        if (!b || !world->system<UiSystem>().finger_click(*b).empty()) return;
        for (int i = 0; i < 120; ++i) world->step(1.0 / 60.0);
        // Thirty more zombies in a loose crowd 8 to 30 m ahead of the player.
        Camera* cam = Camera::main();
        if (!cam) return;
        Vec3 at = cam->transform()->position(), fwd = cam->transform()->forward();
        fwd.y = 0.0f;
        fwd = math::normalized(fwd);
        const Vec3 side(fwd.z, 0.0f, -fwd.x);
        const Prefab kinds[3] = {content::homeless_zombie(), content::mech_zombie(), content::runner_zombie()};
        for (int i = 0; i < 30; ++i) {
            const float d = 8.0f + 22.0f * static_cast<float>(i % 10) / 9.0f;
            const float x = (static_cast<float>(i / 10) - 1.0f) * 2.5f + std::sin(static_cast<float>(i) * 1.7f);
            Vec3 p = at + fwd * d + side * x;
            p.y = 0.0f;
            instantiate(kinds[i % 3], p, math::identity());
        }
        for (int i = 0; i < 30; ++i) world->step(1.0 / 60.0);
        ok = true;
    }
    ~MissionScene() {
        world.reset();
        Prefs::install(nullptr);
        log::set_terminal(true);
    }
};

void run(benchmark::State& state, Quality q) {
    MissionScene s(q);
    if (!s.ok) {
        state.SkipWithError("no display, or the street level did not come up");
        return;
    }
    for (auto _ : state) s.world->step(1.0 / 60.0);
    const RenderStats& st = s.world->system<RenderSystem>().stats();
    state.counters["draw_calls"] = st.draw_calls;
    state.counters["world_draw_calls"] = st.world_draw_calls;
    state.counters["shadow_draw_calls"] = st.shadow_draw_calls;
    state.counters["triangles"] = static_cast<double>(st.triangles);
    state.counters["shadow_triangles"] = static_cast<double>(st.shadow_triangles);
    state.counters["ui_draw_calls"] = st.ui_draw_calls;
    state.counters["texture_mb"] = st.texture_mb;
    state.counters["targets_mb"] = st.target_mb;
    state.counters["objects"] = st.objects;
    state.counters["decals"] = st.decals;
    state.counters["render_ms"] = st.cpu_ms;
    const bool high = q != Quality::Low;
    const bool within = st.draw_calls <= (high ? 120 : 60) && st.triangles <= (high ? 250000 : 80000) &&
                        st.texture_mb <= (high ? 160.0 : 48.0);
    state.counters["within_budget"] = within ? 1 : 0;
}

void BM_Ours_RenderMission(benchmark::State& state) { run(state, static_cast<Quality>(state.range(0))); }
// Arg: 0 Low, 1 Medium, 2 High.
BENCHMARK(BM_Ours_RenderMission)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Ours_StreetColdLoad(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path game = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "app" / "overrun";
    if (ec || !fs::exists(game)) {
        state.SkipWithError("the game's executable is not beside the benchmarks");
        return;
    }
    const fs::path data = fs::temp_directory_path() / ("overrun_cold_load_" + std::to_string(::getpid()));
    double worst = 0.0, sum = 0.0;
    int runs = 0;
    for (auto _ : state) {
        fs::remove_all(data, ec);
        std::string cmd = "'";
        cmd += game.string();
        cmd += "' --headless --fast --bench --scene Street_RunIn --frames 2 --data-dir '";
        cmd += data.string();
        cmd += "' 2>/dev/null";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p)) out += buf;
        const int rc = p ? ::pclose(p) : -1;
        const auto at = out.find("\"street_load_ms\": ");
        if (rc != 0 || at == std::string::npos) {
            state.SkipWithError("the game did not print street_load_ms");
            break;
        }
        const double ms = std::strtod(out.c_str() + at + 18, nullptr);
        worst = std::max(worst, ms);
        sum += ms;
        ++runs;
    }
    fs::remove_all(data, ec);
    if (!runs) return;
    state.counters["street_load_ms"] = sum / runs;
    state.counters["worst_ms"] = worst;
    if (worst > 1000.0) state.SkipWithError("the street's cold load took over 1 s");
}
BENCHMARK(BM_Ours_StreetColdLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
