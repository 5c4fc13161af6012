#pragma once
// `overrun --balance-report DIR --seeds N`: the bot plays the whole campaign once per seed on
// Normal, once standing still (--idle), once on Easy and once on Hard, each run its own process (one per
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

/// One line of what the bot did in the menus (`--stats`): "menus: visit after_mission=3 gun=3
/// wants=4 cash=50", "menus: bought after_mission=3 gun=3 price=4000 ...", "menus: upgraded
/// after_mission=4 gun=3 stat=damage price=400 ...".
struct MenuLine {
    enum class Kind { Visit, Gun, Upgrade } kind = Kind::Visit;
    int after_mission = -1;
    int gun = -1;
    int wants = -1;  // visit: the next better gun it wants, -1 none
    int price = 0;   // a purchase's price
};
bool parse_menu_line(const std::string& line, MenuLine& out);

/// How the bot's guns came, over the runs: for each gun, the runs that bought it and after
/// which missions; for each purchase, how many missions the bot waited for a new gun from the
/// visit it first wanted one (its next better gun) to the visit it bought one.
struct GunTimeline {
    struct Gun {
        int bought = 0;  // runs
        std::vector<int> after;  // the mission after which it was bought, one per run
    };
    std::vector<Gun> guns;       // by gun slot
    std::vector<int> waits;      // missions waited, one per purchase
    int still_wanting = 0;       // runs that ended wanting a gun for longer than 3 missions
    std::vector<int> upgrade_levels;  // per run
    std::vector<int> upgrade_cash;    // per run
    std::vector<int> gun_cash;        // per run
};
GunTimeline gun_timeline(const std::vector<std::vector<MenuLine>>& runs);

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
    int hard_tries = 0, hard_wins = 0;
};

/// Per-mission summaries of the runs of one campaign each (normal, idle, easy).
std::vector<MissionSummary> summarise(const std::vector<std::vector<TryResult>>& normal,
                                      const std::vector<std::vector<TryResult>>& idle,
                                      const std::vector<std::vector<TryResult>>& easy,
                                      const std::vector<std::vector<TryResult>>& hard = {});

/// The broken balance rules, one message each; empty when all hold. Win rates are judged
/// by their 95% (Wilson) interval, so a handful of seeds fails only on a clear breach.
std::vector<std::string> check_rules(const std::vector<MissionSummary>& m);
/// The gun rule: no purchase waited more than 3 missions, no run ended wanting longer.
std::vector<std::string> check_gun_rules(const GunTimeline& t);

/// Wilson score interval of `wins` out of `n` at 95%.
void wilson(int wins, int n, double& lo, double& hi);

int run_balance_report(const AppOptions& opt, const char* argv0);

}  // namespace app
