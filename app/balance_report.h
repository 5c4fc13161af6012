#pragma once
// `overrun --balance-report DIR --seeds N`: the bot plays the whole campaign once per seed on
// Normal, once standing still (--idle) and once on Easy, each run its own process (one per
// core), and the results become DIR/balance.md with DIR/balance_win_rate.png and DIR/balance_duration.png.
// The exit code is 1 when a balance rule is broken by what the runs showed.

#include <string>
#include <vector>

#include "app/app_options.h"

namespace app {

/// One result line of an autoplay run ("mission 3: won kills=... game_s=...").
struct TryResult {
    int mission = -1;
    bool won = false;
    bool died = false;     // the mission ended lost (the player's health ran out)
    bool timeout = false;  // it did not end within the time limit
    int kills = 0;
    int heads = 0;
    double game_s = 0.0;
    double first_blow_s = -1.0;  // from the first zombie in play to the first blow; -1 none
    int cash = 0;
    int gold = 0;
    int gun = 0;
};

/// Parses a result line; false for any other line.
bool parse_try_line(const std::string& line, TryResult& out);

struct MissionSummary {
    int tries = 0, wins = 0, deaths = 0, timeouts = 0;
    double dur_min = 0, dur_median = 0, dur_max = 0;  // won tries, seconds of game time
    double kills_median = 0, heads_median = 0;
    double cash_median = 0;  // cash once the mission is behind the player (its last try)
    int gun = 0;             // the gun most runs had equipped
    double first_blow_max = -1;
    int idle_tries = 0, idle_deaths = 0;
    double idle_first_blow_max = -1;
    bool idle_blow_missing = false;  // an idle run in which no blow landed at all
    int easy_tries = 0, easy_wins = 0;
};

/// Per-mission summaries of the runs of one campaign each (normal, idle, easy).
std::vector<MissionSummary> summarise(const std::vector<std::vector<TryResult>>& normal,
                                      const std::vector<std::vector<TryResult>>& idle,
                                      const std::vector<std::vector<TryResult>>& easy);

/// The broken balance rules, one message each; empty when all hold. Win rates are judged
/// by their 95% (Wilson) interval, so a handful of seeds fails only on a clear breach.
std::vector<std::string> check_rules(const std::vector<MissionSummary>& m);

/// Wilson score interval of `wins` out of `n` at 95%.
void wilson(int wins, int n, double& lo, double& hi);

int run_balance_report(const AppOptions& opt, const char* argv0);

}  // namespace app
