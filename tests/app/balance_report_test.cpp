/*
 * Covers the balance report from its text input to its verdicts: parsing of result and menu lines,
 * the rules on win rates and idle players, the waits for guns, and the confidence interval. The
 * helpers campaign() and idle_run() make up whole runs as lists of tries. rules() sends them
 * through summarise() and check_rules(), and mentions() looks for a phrase in the messages that
 * come back. An empty list of messages means that every rule held.
 */
#include "app/balance_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::TryResult;

TEST(BalanceReport, ReadsTheAutoplayResultLines) {
    // A plain "lost" counts as a death, while "lost (timeout)" and a failed run count as timeouts
    // without one. The failed line has no first blow, so -1 is expected. Mission 12 is refused
    // although its line is well formed; the campaigns built below use missions 0 to 9.
    struct Case {
        const char* line;
        bool ok, won, died, timeout;
        int kills;
        double first_blow;
    } cases[] = {
        {"mission 3: won kills=48 best_streak=12 waves=3 game_s=146.2 wall_s=0.51 try=1 heads=29 first_blow_s=20.5 "
         "min_health=300 cash=5500 gold=30 gun=1",
         true, true, false, false, 48, 20.5},
        {"mission 9: lost kills=40 best_streak=3 waves=1 game_s=120.0 wall_s=0.5 try=2 heads=30 first_blow_s=8.0 "
         "min_health=0 cash=100 gold=0 gun=1",
         true, false, true, false, 40, 8.0},
        {"mission 0: lost (timeout) kills=44 best_streak=17 waves=3 game_s=899.9 wall_s=6.1 try=1 heads=38 "
         "first_blow_s=-1.0 min_health=20 cash=500 gold=0 gun=0",
         true, false, false, true, 44, -1.0},
        {"mission 5: failed (wall-clock limit of 300 s reached, the mission did not end) kills=1", true, false, false,
         true, 1, -1.0},
        {"total: won=10 lost=2 deaths=2 kills=500", false, false, false, false, 0, -1.0},
        {"mission 12: won kills=1", false, false, false, false, 0, -1.0},
    };
    for (const Case& c : cases) {
        // A fresh result for each line, so that a field missing from the text shows its default
        // and not the previous line's value.
        TryResult t;
        EXPECT_EQ(app::parse_try_line(c.line, t), c.ok) << c.line;
        // The other columns of a refused line are only filler, as its result is not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(t.won, c.won) << c.line;
        EXPECT_EQ(t.died, c.died) << c.line;
        EXPECT_EQ(t.timeout, c.timeout) << c.line;
        EXPECT_EQ(t.kills, c.kills) << c.line;
        EXPECT_DOUBLE_EQ(t.first_blow_s, c.first_blow) << c.line;
    }
}

// One campaign: `losses[m]` lost tries before mission m is won.
std::vector<TryResult> campaign(const std::vector<int>& losses, double first_blow = 10.0) {
    std::vector<TryResult> run;
    for (int m = 0; m < static_cast<int>(losses.size()); ++m) {
        // A count of 3 gives three lost tries followed by the win added below; a count of 0 gives
        // the win alone. Each campaign therefore ends every mission with exactly one win.
        for (int i = 0; i < losses[static_cast<std::size_t>(m)]; ++i)
            run.push_back({m, false, true, false, 10, 5, 60.0, first_blow, 0, 0, 1});
        run.push_back({m, true, false, false, 40, 20, 150.0, first_blow, 1000 * m, 0, 1});
    }
    return run;
}

// Ten missions with one try each, all ending in death except the tutorial and, when survives_in is
// set, the given mission. With survives_in false the mission number has no effect.
std::vector<TryResult> idle_run(bool survives_in, int mission, double first_blow = 20.0) {
    std::vector<TryResult> run;
    for (int m = 0; m < 10; ++m) {
        TryResult t{m, false, true, false, 0, 0, 80.0, first_blow, 0, 0, 0};
        if (m == 0 || (survives_in && m == mission)) {
            t.died = false;
            t.timeout = true;  // the tutorial (and a broken mission) holds out till the limit
        }
        run.push_back(t);
    }
    return run;
}

std::vector<std::string> rules(const std::vector<std::vector<TryResult>>& normal,
                               const std::vector<std::vector<TryResult>>& idle) {
    return app::check_rules(app::summarise(normal, idle, {}));
}

// Searches for a part of the text, so the tests do not depend on the full wording of a message.
bool mentions(const std::vector<std::string>& broken, const std::string& what) {
    for (const auto& b : broken)
        if (b.find(what) != std::string::npos) return true;
    return false;
}

TEST(BalanceReport, RulesHoldOnAGentleCurveAndBreakWhereTheRunsShowIt) {
    // Twenty seeds: mission 9 won at the first of about 1.5 tries, the others nearly always.
    std::vector<std::vector<TryResult>> normal, idle;
    for (int s = 0; s < 20; ++s) {
        // Each comparison becomes 0 or 1 lost tries. Mission 9 is lost once by the ten even seeds,
        // which gives 20 wins in 30 tries, about 67% and inside the 55-80% band. Mission 4 is lost
        // only by seeds 0 and 10, so 20 wins in 22 tries.
        normal.push_back(campaign({0, 0, 0, 0, s % 10 == 0, s % 8 == 0, s % 5 == 0, s % 4 == 0, s % 3 == 0,
                                   s % 2 == 0}));
        idle.push_back(idle_run(false, 0));
    }
    EXPECT_EQ(rules(normal, idle), std::vector<std::string>{}) << "the tutorial may keep an idle player alive";

    // An idle player who lives through mission 4 once.
    auto idle_broken = idle;
    // One survivor among twenty runs is enough to break the rule; only mission 0 is exempt.
    idle_broken[3] = idle_run(true, 4);
    EXPECT_TRUE(mentions(rules(normal, idle_broken), "mission 4: an idle player survived 1 of 20"));

    // First blows that come late.
    auto late = idle;
    // Only one run is late and the other nineteen stay at 20 s. The average would be under 23 s,
    // so the rule has to notice a single slow run.
    late[0] = idle_run(false, 0, 75.0);
    EXPECT_TRUE(mentions(rules(normal, late), "later than 60 s"));

    // Mission 9 never lost: far above 55-80%.
    auto easy9 = normal;
    // Without a lost try, mission 9 stands at 20 wins in 20.
    for (auto& run : easy9) run = campaign({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(mentions(rules(easy9, idle), "mission 9: Normal win rate 20/20"));

    // A cliff: mission 6 always won at once, mission 7 won at the fourth try.
    auto cliff = normal;
    // Mission 6 is won in 20 of 20 tries and mission 7 in 20 of 80, a fall from 100% to 25%
    // between neighbours.
    for (auto& run : cliff) run = campaign({0, 0, 0, 0, 0, 0, 0, 3, 1, 1});
    EXPECT_TRUE(mentions(rules(cliff, idle), "missions 6 to 7"));

    // Two seeds: nothing is judged on a rate that the sample cannot tell apart.
    std::vector<std::vector<TryResult>> two(normal.begin(), normal.begin() + 2), idle2(idle.begin(), idle.begin() + 2);
    // Seed 0 loses missions 4 to 9 once each and this run loses none, so those missions have 2
    // wins in 3 tries. The step from 100% at mission 3 down to 67% must pass without a message.
    two[1] = campaign({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(rules(two, idle2), std::vector<std::string>{});
}

// The bot's menu lines: how long it waited for each new gun, from the visit it first wanted
// one to the visit it bought one, and a run that never got the gun it wanted.
TEST(BalanceReport, GunWaitsCountMissionsFromFirstWantingToBuying) {
    auto lines = [](std::initializer_list<const char*> ls) {
        std::vector<app::MenuLine> out;
        for (const char* l : ls) {
            app::MenuLine m;
            EXPECT_TRUE(app::parse_menu_line(l, m)) << l;
            out.push_back(m);
        }
        return out;
    };
    app::MenuLine dummy;
    EXPECT_FALSE(app::parse_menu_line("mission 3: won kills=1", dummy));
    EXPECT_FALSE(app::parse_menu_line("menus: bought gun=3", dummy)) << "no mission";

    // Gun 3 is wanted from visit 0 and bought after mission 3, a wait of 3; gun 4 is wanted from 3
    // and bought after 5, a wait of 2. The repeated wish at visits 1 and 2 must not restart the
    // count.
    const auto paced = lines({"menus: visit after_mission=0 gun=2 wants=3 cash=1000",
                              "menus: visit after_mission=1 gun=2 wants=3 cash=2000",
                              "menus: upgraded after_mission=2 gun=2 stat=damage price=400 cash_left=3100",
                              "menus: visit after_mission=2 gun=2 wants=3 cash=3100",
                              "menus: bought after_mission=3 gun=3 price=4000 cash_left=50",
                              "menus: visit after_mission=3 gun=3 wants=4 cash=50",
                              "menus: bought after_mission=5 gun=4 price=5500 cash_left=800",
                              "menus: visit after_mission=5 gun=4 wants=-1 cash=800",
                              "menus: visit after_mission=8 gun=4 wants=-1 cash=9000"});
    // Gun 3 takes from 0 to 4, a wait of 4. Gun 4 is wanted from mission 4 on and never bought, so
    // it adds no wait and is counted as still wanted.
    const auto slow = lines({"menus: visit after_mission=0 gun=2 wants=3 cash=1000",
                             "menus: visit after_mission=3 gun=2 wants=3 cash=3000",
                             "menus: bought after_mission=4 gun=3 price=4000 cash_left=50",
                             "menus: visit after_mission=4 gun=3 wants=4 cash=50",
                             "menus: visit after_mission=8 gun=3 wants=4 cash=5000"});
    const app::GunTimeline t = app::gun_timeline({paced});
    EXPECT_EQ(t.waits, (std::vector<int>{3, 2}));
    EXPECT_EQ(t.still_wanting, 0);
    // An ASSERT, because the next line indexes the list by gun number and must not run past its
    // end.
    ASSERT_GE(t.guns.size(), 5u);
    EXPECT_EQ(t.guns[3].after, std::vector<int>{3});
    EXPECT_EQ(t.upgrade_levels, std::vector<int>{1});
    // The two gun prices, 4000 and 5500; the 400 spent on the upgrade is left out.
    EXPECT_EQ(t.gun_cash, std::vector<int>{9500});
    // Waits of 3 and 2 missions pass, while the wait of 4 further down breaks the rule.
    EXPECT_EQ(app::check_gun_rules(t), std::vector<std::string>{});

    const app::GunTimeline s = app::gun_timeline({paced, slow});
    // Waits from both runs are pooled in the order the runs were given.
    EXPECT_EQ(s.waits, (std::vector<int>{3, 2, 4}));
    EXPECT_EQ(s.still_wanting, 1) << "wanted gun 4 from mission 4 to the end";
    const auto broken = app::check_gun_rules(s);
    EXPECT_TRUE(mentions(broken, "took 4 missions")) << broken.size();
    EXPECT_TRUE(mentions(broken, "never bought it"));
}

TEST(BalanceReport, WilsonIntervalOfSmallAndLargeSamples) {
    double lo = 0, hi = 0;
    // Two wins out of two give a plain rate of 100%, yet the lower bound is only 2 / (2 + 1.96²),
    // about 0.34. This is what keeps small samples from being judged.
    app::wilson(2, 2, lo, hi);
    EXPECT_NEAR(lo, 0.34, 0.01);
    EXPECT_DOUBLE_EQ(hi, 1.0);
    // With no tries there is nothing to divide by, so the answer is the full range from 0 to 1.
    app::wilson(0, 0, lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 1.0);
    // The interval is not centred on 0.6: it reaches 0.098 down and 0.091 up, as the method pulls
    // the middle towards one half.
    app::wilson(60, 100, lo, hi);
    EXPECT_NEAR(lo, 0.502, 0.005);
    EXPECT_NEAR(hi, 0.691, 0.005);
}

}  // namespace
