#pragma once
// `overrun --headless --autoplay [--missions A-B] [--seed N] [--bench]`: the bot plays the
// missions in order and one line per mission tells how it went; with --bench a last line
// of JSON gives our frame times against bare Bullet + DetourCrowd on the same scene.

#include <cstdio>
#include <string>

#include "app/app_options.h"
#include "engine/core/world.h"

namespace app {

struct AutoplaySettings {
    /// Press a run-in's Skip button when it shows (a player may); off: watch it through.
    bool skip_run_ins = false;
    /// Seconds of play (the game's unscaled clock, so a tutorial lesson holding game time at 0
    /// still counts) after which a mission that has not ended counts as lost (timeout).
    double mission_time_limit = 900.0;
    /// Wall-clock seconds a mission may take before the run stops with a failure line: a
    /// stuck bot or game never holds a run up for good.
    double mission_wall_limit = 300.0;
    /// Tries per mission: a lost mission is played again from its fail screen's Restart.
    int max_tries = 5;
    std::FILE* out = stdout;
};

/// Plays the missions of `opt.missions` ("5", "5-9"; default "5-9"). The world must have
/// the profile installed and the scenes registered (Session::open). Returns the exit code:
/// 0 when every mission was played (won or lost), 2 for a bad range, 1 when a mission could
/// not be started, 3 when a mission ran past the wall-clock limit.
int run_autoplay(const AppOptions& opt, engine::World& world);
int run_autoplay(const AppOptions& opt, engine::World& world, const AutoplaySettings& settings);

/// "A-B" or "A" with 0 <= A <= B <= 9. False with a message in `err` otherwise.
bool parse_mission_range(const std::string& text, int& first, int& last, std::string& err);

}  // namespace app
