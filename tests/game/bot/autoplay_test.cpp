// The bot plays the real street level: mission 5 is won for several seeds, within a minute
// of wall time each, and the same seed plays the same mission frame for frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "autoplay_run.h"
#include "game/common/profile_keys.h"
#include "game/mission/mission_tables.h"

using autoplay_test::autoplay;
using autoplay_test::AutoplayRun;
using autoplay_test::without_wall;

TEST(AutoplayRange, ParsesMissionRanges) {
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    };
    const Case cases[] = {{"5-9", true, 5, 9}, {"5", true, 5, 5}, {"", true, 5, 9}, {"0-9", true, 0, 9},
                          {"9-5", false, 0, 0}, {"5-10", false, 0, 0}, {"-1", false, 0, 0}, {"x", false, 0, 0},
                          {"5-", false, 0, 0}, {"5-6x", false, 0, 0}};
    for (const Case& c : cases) {
        int a = -1, b = -1;
        std::string err;
        EXPECT_EQ(app::parse_mission_range(c.text, a, b, err), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a, c.first) << c.text;
            EXPECT_EQ(b, c.last) << c.text;
        } else {
            EXPECT_FALSE(err.empty()) << c.text;
        }
    }
}

// A bad range is echoed with its control bytes escaped, so it cannot drive the terminal.
TEST(AutoplayRange, EchoesABadRangeWithItsControlBytesEscaped) {
    for (const std::string& text : {std::string("5\x1b]0;x\x07"), std::string("x\n"), std::string("5-\x7f"),
                                   std::string("3-99\r")}) {
        int a = -1, b = -1;
        std::string err;
        EXPECT_FALSE(app::parse_mission_range(text, a, b, err));
        for (char c : err) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << err;
        EXPECT_NE(err.find("\\x"), std::string::npos) << err;
    }
}

// A fresh profile carries only the starting guns into mission 5, which the campaign reaches with
// better ones: on Easy they must win it.
TEST(Autoplay, WinsMissionFiveForSeveralSeedsWellWithinAMinute) {
    for (std::uint64_t seed : {1, 2, 3}) {
        const AutoplayRun r = autoplay("5", seed, false, 300.0, 0);
        EXPECT_EQ(r.rc, 0) << "seed " << seed;
        EXPECT_EQ(r.text.rfind("mission 5: won ", 0), 0u) << "seed " << seed << ": " << r.text;
        EXPECT_LT(r.wall_s, 60.0) << "seed " << seed << ": " << r.text;
        std::printf("seed %llu: %s", static_cast<unsigned long long>(seed), r.text.c_str());
    }
}

// Missions in a row in one world (1 to 3: a fresh profile's guns win them; the street's
// missions are meant to be lost with them now and then), each next one started from the
// menus after the complete screen's Home: nothing of an earlier one (the bot's post and turn limits, the scene's
// objects) may hold a later one back, and the rewards are paid from the level's own
// catalogue; what the bot paid in the gun screen is all that is missing from them.
TEST(Autoplay, PlaysMissionsInARowInOneWorld) {
    const AutoplayRun r = autoplay("1-3", 1);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text.rfind("mission 1: won ", 0), 0u) << r.text;
    EXPECT_NE(r.text.find("\nmission 2: won "), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("\nmission 3: won "), std::string::npos) << r.text;
    // The run ends at the last mission's end screen: its reward is paid too.
    const auto& cat = game::load_mission_tables().catalogue;
    const std::size_t at = r.text.find(" spent_cash=");
    ASSERT_NE(at, std::string::npos) << r.text;
    const int spent = std::atoi(r.text.c_str() + at + 12);
    EXPECT_GT(spent, 0) << "the bot bought nothing between missions: " << r.text;
    EXPECT_EQ(r.cash, game::profile::kStartCash + cat[1].RewardCash + cat[2].RewardCash + cat[3].RewardCash - spent)
        << r.text;
    EXPECT_EQ(r.gold, game::profile::kStartGold + cat[1].RewardGold + cat[2].RewardGold + cat[3].RewardGold) << r.text;
}

// The tutorial holds game time at 0 in its lessons; the bot plays them and wins mission 0.
// A mission that does not end in its wall-clock time stops the run with a failure line.
TEST(Autoplay, PlaysTheTutorialAndStopsAStuckMissionOnTheWallClock) {
    const AutoplayRun r = autoplay("0", 1);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.text.rfind("mission 0: won ", 0), 0u) << r.text;

    const AutoplayRun stuck = autoplay("0-1", 1, false, 0.0);
    EXPECT_EQ(stuck.rc, 3);
    EXPECT_EQ(stuck.text.rfind("mission 0: failed (wall-clock limit of 0 s reached, the mission did not end) ", 0), 0u)
        << stuck.text;
    EXPECT_EQ(stuck.text.find("mission 1"), std::string::npos) << "the run stops there";
}

TEST(Autoplay, TheSameSeedPlaysTheSameMission) {
    const AutoplayRun a = autoplay("5", 7), b = autoplay("5", 7);
    EXPECT_EQ(without_wall(a.text), without_wall(b.text));
}

TEST(Autoplay, BenchPrintsOurFrameTimesAndTheBareLibrariesOnTheSameScene) {
    engine::log::set_terminal(false);
    auto store = engine::PreferenceStore::in_memory();
    engine::Prefs::install(store.get());
    std::string text;
    {
        engine::World world;
        content::register_scenes(world);
        app::AppOptions opt;
        opt.missions = "5";
        opt.bench = true;
        app::AutoplaySettings s;
        s.mission_time_limit = 40.0;  // the first wave is up by then
        s.out = std::tmpfile();
        EXPECT_EQ(app::run_autoplay(opt, world, s), 0);
        std::rewind(s.out);
        char buf[1024];
        while (std::fgets(buf, sizeof buf, s.out)) text = buf;  // the last line
        std::fclose(s.out);
    }
    engine::Prefs::install(nullptr);
    std::printf("%s", text.c_str());
    ASSERT_EQ(text.rfind("{", 0), 0u) << text;
    for (const char* key : {"\"frames\"", "\"zombies_max\"", "\"frame_us_p50\"", "\"frame_us_p99\"", "\"bare_us_p50\""})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    EXPECT_EQ(text.find("\"bare_us_p50\": 0.0"), std::string::npos) << "the bare side ran";
    EXPECT_EQ(text.find("\"zombies_max\": 0,"), std::string::npos) << "zombies came";
}
