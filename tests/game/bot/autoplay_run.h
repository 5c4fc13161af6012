#pragma once
// Runs the bot through missions headless on the real scenes, as `--autoplay` does, with a
// fresh in-memory profile, and returns its result lines.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/autoplay.h"
#include "content/scenes.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "game/common/profile_keys.h"

namespace autoplay_test {

struct AutoplayRun {
    int rc = -1;
    std::string text;
    double wall_s = 0.0;
    int cash = -1, gold = -1;  // the profile's at the end
};

inline AutoplayRun autoplay(const std::string& missions, std::uint64_t seed, bool bench = false,
                            double wall_limit = 300.0, int difficulty = -1) {
    engine::log::set_terminal(false);
    auto store = engine::PreferenceStore::in_memory();
    engine::Prefs::install(store.get());
    AutoplayRun r;
    {
        engine::World world;
        world.random().seed_with(seed);
        content::register_scenes(world);
        app::AppOptions opt;
        opt.headless = true;
        opt.autoplay = true;
        opt.missions = missions;
        opt.seed = seed;
        opt.bench = bench;
        opt.difficulty = difficulty;
        app::AutoplaySettings s;
        s.out = std::tmpfile();
        s.mission_wall_limit = wall_limit;
        const auto t0 = std::chrono::steady_clock::now();
        r.rc = app::run_autoplay(opt, world, s);
        r.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::rewind(s.out);
        char buf[512];
        while (std::fgets(buf, sizeof buf, s.out)) r.text += buf;
        std::fclose(s.out);
    }
    r.cash = store->get_int(std::string(game::profile::kPlayerCash), -1);
    r.gold = store->get_int(std::string(game::profile::kPlayerGold), -1);
    engine::Prefs::install(nullptr);
    return r;
}

// The line without its wall-clock figure, which differs from run to run.
inline std::string without_wall(std::string line) {
    const auto p = line.find(" wall_s=");
    return p == std::string::npos ? line : line.substr(0, p);
}

}  // namespace autoplay_test
