// The score's end of a mission through the real facade and the second analytics service.

#include <gtest/gtest.h>

#include "ads/RemoteValues.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/Score_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "nlohmann/json.hpp"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/event_reporter.h"

namespace profile = game::profile;
namespace an = sdk::analytics;

namespace {

engine::GameObject* hidden(const char* n) {
    auto* g = engine::GameObject::create(n);
    g->set_active(false);
    return g;
}

// Each row of the table is a full mission end in its own world: preferences and both reporters are
// reset, the scene is wired by hand, the mission is won or lost through Score_Script, and the
// recorded events are then compared. The rows cross win and loss with the ads-removed preference
// at 0 and 1.
TEST(ScoreReports, EndOfMissionReportsThroughTheFacadeUnlessAdsAreRemoved) {
    struct Case {
        bool won;
        int removed;
        const char* status;
        const char* name;
        int score;
    } cases[] = {
        {true, 0, "Complete", "Complete_Level_2", 500},
        {false, 0, "Fail", "Failed_Level_2", 0},
        {true, 1, "", "Complete_Level_2", 0},
        {false, 1, "", "Failed_Level_2", 0},
    };
    for (const Case& c : cases) {
        // Both missions appear twice in the table under the same name, so the suffix tells the two
        // failures apart.
        SCOPED_TRACE(c.name + std::string(c.removed ? " removed" : ""));
        engine::log::set_terminal(false);
        engine::World world;
        auto store = engine::PreferenceStore::in_memory();
        // Only the raw pointer is installed and the store dies with the iteration, so it has to be
        // uninstalled before the loop body ends.
        engine::Prefs::install(store.get());
        an::Analytics::reset();
        an::EventReporter::reset();
        // These must follow the install, as they write to the current store. Mission 2 ties the
        // case together: it indexes AllMissions[2], and it is the number at the end of both
        // expected names.
        profile::set_int(profile::kMissionId, 2);
        profile::set_int(profile::kPlayerIAPRemoveAds, c.removed);

        auto* facade = engine::GameObject::create("Facade")->add_component<RemoteValues>();
        facade->param5 = 100;  // counts the end-screen placement without firing it
        auto* cat = engine::GameObject::create("Catalogue")->add_component<MissionData_Loader_Script>();
        cat->AllMissions.resize(3);
        // The reward is the score expected from a won mission, while a lost one reports 0.
        cat->AllMissions[2].RewardCash = 500;
        auto* spawner = hidden("Spawner")->add_component<Zombie_Spawner>();
        // One wave of three is the whole mission, which the three SetCountText calls of a win
        // match.
        spawner->TotalEnemyPerWave = 3;
        spawner->TotalEnemyLimit = 3;
        auto* score = engine::GameObject::create("GameManager")->add_component<Score_Script>();
        score->ZombieSpawner = spawner;
        score->FPSController = engine::GameObject::create("FPS");
        score->MissionSuccessIMG = hidden("WonBanner");
        score->MissionFailedIMG = hidden("LostBanner");
        score->MissionSuccessScreen = hidden("Complete");
        score->MissionFailScreen = hidden("Failed");
        world.run_frames(1);

        if (c.won) {
            for (int i = 0; i < 3; ++i) score->SetCountText();
        } else {
            score->MissionFailedSet();
        }
        world.run_frames(400);  // past the 6 s wait

        std::vector<nlohmann::json> progression;
        for (const auto& e : an::Analytics::events())
            if (e.category == "progression") progression.push_back(nlohmann::json::parse(e.json));
        if (c.removed) {
            EXPECT_TRUE(progression.empty());
            EXPECT_EQ(facade->gameOver, 1);
        } else {
            // This has to be an ASSERT, since the next lines index element 0.
            ASSERT_EQ(progression.size(), 1u);
            EXPECT_EQ(progression[0].value("status", ""), c.status);
            EXPECT_EQ(progression[0].value("progression01", ""), c.name);
            // The default of -1 makes a missing score fail even where 0 is expected.
            EXPECT_EQ(progression[0].value("score", -1), c.score);
            EXPECT_EQ(facade->gameOver, 2);
        }
        // The second service gets the name in all four cases, ads removed or not. Comparing the
        // whole list also catches a duplicate.
        EXPECT_EQ(an::EventReporter::sent(), (std::vector<std::string>{c.name}));
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }
}

}  // namespace
