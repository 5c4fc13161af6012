/*
 * Counts kills on a Score_Script with no zombies behind them and checks what follows: waves,
 * streak popups, the reward and the two end screens. Waves and streaks move as soon as kills is
 * called, while banners, screens and the payment need frames to pass. Profile values live in a
 * memory store installed for the length of each test. Tests often change the spawner's two totals
 * first, to put the end of a wave or of the mission where they need it.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/Score_Script.h"
#include "game/zombies/Zombie_Spawner.h"

namespace {

struct ScoreTest : ::testing::Test {
    engine::World world;
    engine::log::Capture log;
    // Owned here, while Prefs holds only the raw pointer, so it must outlive each use of Prefs.
    std::unique_ptr<engine::PreferenceStore> store;
    Score_Script* score = nullptr;
    Zombie_Spawner* spawner = nullptr;
    engine::GameObject* player = nullptr;
    engine::GameObject* success = nullptr;
    engine::GameObject* failed = nullptr;

    engine::Text* text(const char* n) {
        return engine::GameObject::create(n)->add_component<engine::Text>();
    }
    // For objects the script is expected to switch on later; starting inactive makes the change
    // visible.
    engine::GameObject* hidden(const char* n) {
        auto* g = engine::GameObject::create(n);
        g->set_active(false);
        return g;
    }
    void SetUp() override {
        engine::log::set_terminal(false);
        store = engine::PreferenceStore::in_memory();
        engine::Prefs::install(store.get());
        // The spawner stays inactive and serves only as the holder of the two totals: waves of 10
        // and a mission of 30 kills, so three waves.
        engine::GameObject* s = hidden("Spawner");
        spawner = s->add_component<Zombie_Spawner>();
        spawner->TotalEnemyPerWave = 10;
        spawner->TotalEnemyLimit = 30;
        engine::GameObject* gm = engine::GameObject::create("GameManager");
        score = gm->add_component<Score_Script>();
        score->ZombieSpawner = spawner;
        score->ScoreText = text("Kills");
        score->KillStreakText = text("Streak");
        score->WaveText = text("Wave");
        score->ZombiesToKill = text("ToKill");
        score->NextWaveText = engine::GameObject::create("NextWave");
        player = engine::GameObject::create("FPS");
        score->FPSController = player;
        score->MissionSuccessIMG = hidden("WonBanner");
        score->MissionFailedIMG = hidden("LostBanner");
        score->MissionSuccessScreen = success = hidden("Complete");
        score->MissionFailScreen = failed = hidden("Failed");
        score->UITEXT = content_popup();
        engine::GameObject::create("Hit")->set_tag("HITCanves");
        // The script's first frame runs only when everything it refers to exists.
        world.run_frames(1);
    }
    static engine::Prefab content_popup() {
        // Each popup gets the same object name, and popups and popups_total find them by it.
        return engine::Prefab{"Popup", [] {
                                  auto* g = engine::GameObject::create("Popup");
                                  g->add_component<engine::Text>();
                                  return g;
                              }};
    }
    void kills(int n) {
        for (int i = 0; i < n; ++i) score->SetCountText();
    }
    // Counts the popups still in the world with this exact wording; popups_total ignores the
    // wording.
    int popups(const char* says) {
        int n = 0;
        for (auto* t : world.find_objects_of_type<engine::Text>())
            if (t->game_object()->name() == "Popup" && t->text == says) ++n;
        return n;
    }
    int popups_total() {
        int n = 0;
        for (auto* t : world.find_objects_of_type<engine::Text>()) n += t->game_object()->name() == "Popup";
        return n;
    }
    ~ScoreTest() override {
        // The destructor's body runs before the members are destroyed, so Prefs lets go of the
        // store while it still exists.
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }
};

TEST_F(ScoreTest, StartsAtZeroAndWavesAdvanceWithTheTextLaggingOneKill) {
    EXPECT_EQ(score->ScoreText->text, "Kills : 0");
    EXPECT_EQ(score->ZombiesToKill->text, "Zombies : 0/10");
    EXPECT_FALSE(score->KillStreakText->game_object()->active_self());
    EXPECT_FALSE(score->NextWaveText->active_self());
    kills(10);
    // The tenth kill ends wave 1 and raises levelno at once, but the text still shows the old wave
    // until the next kill writes it again.
    EXPECT_EQ(score->levelno, 2);
    EXPECT_EQ(score->WaveText->text, "Wave : 1");
    EXPECT_TRUE(score->NextWaveText->active_self());
    kills(1);
    EXPECT_EQ(score->WaveText->text, "Wave : 2");
    // About 2.7 s at 60 fps, enough for the banner to go away.
    world.run_frames(160);
    EXPECT_FALSE(score->NextWaveText->active_self());
    // 10 + 1 + 9 = 20 kills end the second wave. The ten after that reach the limit of 30, which
    // ends the mission and leaves levelno at 3.
    kills(9);
    EXPECT_EQ(score->levelno, 3);
    kills(10);
    EXPECT_TRUE(score->GameEnd);
    EXPECT_FALSE(player->active_self());
    EXPECT_EQ(score->levelno, 3);
}

TEST_F(ScoreTest, StreakMilestones) {
    const std::vector<std::pair<int, const char*>> table = {
        {3, "Mullti-Kill"}, {5, "Kill-Spree"}, {7, "Dominating"}, {10, "Rampage"}, {13, "Massacre"},
        {15, "Unstoppable"}, {17, "GodLike"}, {20, "GodLike"}, {25, "GodLike"}};
    // Totals far above 25 kills, so no wave or mission end gets in among the streaks.
    spawner->TotalEnemyPerWave = 1000;
    spawner->TotalEnemyLimit = 3000;
    int godlike_before = 0;
    for (int k = 1; k <= 25; ++k) {
        const int before = popups_total();
        kills(1);
        const int after = popups_total();
        // Stays null for a streak that is not in the table, and such a kill must add no popup at
        // all.
        const char* want = nullptr;
        for (auto& [n, s] : table)
            if (n == k) want = s;
        EXPECT_EQ(after - before, want ? 1 : 0) << "streak " << k;
        if (want && std::string(want) == "GodLike") {
            // The same words come at 17, 20 and 25, so the number of them must go 1, 2, 3.
            EXPECT_EQ(popups("GodLike"), ++godlike_before);
        }
    }
    EXPECT_EQ(popups("Mullti-Kill"), 1);
}

TEST_F(ScoreTest, HurtResetsTheStreak) {
    spawner->TotalEnemyPerWave = 100;
    kills(2);
    // Being hurt starts the streak again. Without the reset, the first of the next two kills would
    // be the third in a row and bring the popup.
    score->KillStreakTextSet(true);
    EXPECT_FALSE(score->KillStreakText->game_object()->active_self());
    kills(2);
    EXPECT_EQ(popups("Mullti-Kill"), 0);
    kills(1);
    EXPECT_EQ(popups("Mullti-Kill"), 1);
}

TEST_F(ScoreTest, RewardPaidOnceSixSecondsAfterTheLastKill) {
    engine::GameObject* cat = engine::GameObject::create("Catalogue");
    auto* c = cat->add_component<MissionData_Loader_Script>();
    // The mission id is used as an index, so three entries are needed for id 2.
    c->AllMissions.resize(3);
    c->AllMissions[2].RewardCash = 500;
    c->AllMissions[2].RewardGold = 10;
    game::profile::set_int(game::profile::kMissionId, 2);
    game::profile::set_int(game::profile::kPlayerCash, 100);
    // One wave is now the whole mission, and the tenth kill ends it.
    spawner->TotalEnemyLimit = 10;
    kills(10);
    // Late kills still raise the score to 13 but must neither pay again nor put off the payment.
    kills(3);  // a grenade still in flight
    // At 60 fps, 355 frames are about 5.9 s, just before the six seconds are up; ten more bring it
    // to about 6.1 s.
    world.run_frames(355);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerCash), 100);
    world.run_frames(10);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerCash), 600);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerGold), 10);
    EXPECT_TRUE(success->active_self());
    EXPECT_FALSE(score->MissionSuccessIMG->active_self());
    // Ten more seconds in which a repeated payment would show as 1100.
    world.run_frames(600);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerCash), 600);
    EXPECT_EQ(score->Score, 13);
}

TEST_F(ScoreTest, DeathShowsTheFailedScreenAndPaysNothing) {
    spawner->TotalEnemyPerWave = 100;
    // Kills before and after the reset tell the two counters apart: the score keeps 12 + 4 = 16,
    // while the streak restarts and ends at 4. The larger wave keeps 16 kills from finishing one.
    kills(12);
    score->KillStreakTextSet(true);
    kills(4);
    score->MissionFailedSet();
    EXPECT_TRUE(score->MissionFailedIMG->active_self());
    // Just over six seconds, by which time the failed screen has followed the banner.
    world.run_frames(370);
    EXPECT_TRUE(failed->active_self());
    EXPECT_EQ(score->Score, 16);
    EXPECT_EQ(score->killStreakCheck, 4);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerCash), 0);
}

}  // namespace
