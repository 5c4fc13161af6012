// The mission scene's start: the bootstrap, the per-mission set-up and the intro choice.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "game/cutscenes/BridgeCut_Scene_Script.h"
#include "game/cutscenes/CityCut_Scene_Script.h"
#include "game/cutscenes/CutScene_HelperScript.h"
#include "game/cutscenes/PrisonCut_Scene_Script.h"
#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"
#include "game/cutscenes/TrainCut_Scene_Script.h"
#include "game/cutscenes/Tutorial_CutScene_script.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "game/mission/Mission_manager.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Plain pointers to what build() created. Nothing is owned here, so a MissionScene must not be
// used once the world it was built in is gone.
struct MissionScene {
    GameObject* player;
    playerrotate* look;
    Zombie_Spawner* spawner;
    GameObject* camera;
    CutScene_HelperScript* helper;
    engine::Animator* door1;
    engine::Animator* door2;
    engine::Animator* shutter;
    // The index is the mission number, here and in starts.
    Mission_manager* missions[10];
    GameObject* starts[10];
    GameMission_DataManger_Script* bootstrap;
};

// Gives each test an empty preference store in memory, a world and a log capture. The store is
// installed behind the global Prefs, so a test sets the mission number by writing to the store
// before the first frame and reads back what the start saved.
class MissionStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        // Clears the global pointer while the store still exists; the store is destroyed with the
        // fixture right after this, and Prefs would be left pointing at freed memory.
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    // Builds the scene the way a scene builder does: complete before any awake runs.
    // The bootstrap's start runs in the first frame.
    MissionScene build(engine::World& w) {
        MissionScene s{};
        w.begin_batch();
        s.player = GameObject::create("Player");
        s.look = s.player->add_component<playerrotate>();
        // One point that no mission record contains. The records hold two points each, so the
        // list's size alone tells whether the scene's points were kept or replaced.
        s.look->FocusPoints = {Vec3(5, 0, 0)};
        auto* sp = GameObject::create("Spawner");
        s.spawner = sp->add_component<Zombie_Spawner>();
        // Gameplay objects wait, hidden, for the intro's end; so the spawner sizes its
        // waves only after the copy.
        s.player->set_active(false);
        sp->set_active(false);

        s.camera = GameObject::create("CutSceneCamera");
        s.camera->set_active(false);
        // The camera is inactive and its intros are added switched off, so one found enabled after
        // the first frame was switched on by the mission's start.
        s.camera->add_component<Tutorial_CutScene_script>()->set_enabled(false);
        s.camera->add_component<PrisonCut_Scene_Script>()->set_enabled(false);
        s.camera->add_component<CityCut_Scene_Script>()->set_enabled(false);
        s.camera->add_component<BridgeCut_Scene_Script>()->set_enabled(false);
        s.camera->add_component<TrainCut_Scene_Script>()->set_enabled(false);
        s.camera->add_component<RunIN_CutScene_ForAll_Script>()->set_enabled(false);

        auto* helper = GameObject::create("Helper");
        s.helper = helper->add_component<CutScene_HelperScript>();
        s.door1 = GameObject::create("Door1")->add_component<engine::Animator>();
        s.door2 = GameObject::create("Door2")->add_component<engine::Animator>();
        s.shutter = GameObject::create("Shutter")->add_component<engine::Animator>();
        // Switched off for the same reason as the intros: an enabled door or shutter later on
        // proves that the start chose it.
        for (auto* a : {s.door1, s.door2, s.shutter}) a->set_enabled(false);
        s.helper->Door1 = s.door1;
        s.helper->Door2 = s.door2;
        s.helper->Shutter = s.shutter;

        auto* boot = GameObject::create("Bootstrap");
        s.bootstrap = boot->add_component<GameMission_DataManger_Script>();
        s.bootstrap->CutSceneCamera = s.camera;
        for (int m = 0; m < 10; ++m) {
            s.starts[m] = GameObject::create("Start" + std::to_string(m));
            // The values vary with the mission number, so a mix-up between missions shows. Mission
            // 3 starts at x = 30 with a yaw of 33, turns from -43 to 43 and has 4 homeless
            // zombies.
            s.starts[m]->transform()->set_position(Vec3(10.0f * m, 1, 2));
            s.starts[m]->transform()->set_euler_angles(Vec3(0, 30.0f + m, 0));
            auto* mm = GameObject::create("Mission" + std::to_string(m))->add_component<Mission_manager>();
            mm->MissionData.MissionNumber = m;
            mm->MissionData.PlayerPos = s.starts[m]->transform();
            mm->MissionData.MinTwist = -40 - m;
            mm->MissionData.MaxTwist = 40 + m;
            mm->MissionData.TwistPoints = {Vec3(-20, 0, 0), Vec3(20, 0, 0)};
            mm->MissionData.NumberOfHomelessZombies = m + 1;
            mm->ZombieSpawner = s.spawner;
            mm->PlayerObj = s.player;
            mm->PlayerOBJ = s.look;
            s.missions[m] = mm;
            // Filled in mission order, so the entry at position m is mission m.
            s.bootstrap->Missions.push_back(mm);
        }
        // After this the objects are live, but no frame has run. Tests use the gap between build()
        // and the first frame to change records, the mission list or the boss objects, and the
        // bootstrap's start still sees those changes.
        w.end_batch();
        return s;
    }

    // Shared by all the worlds a test creates, so a key written for one scene is still there for
    // the next.
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
    engine::log::Capture log;
};

// Which intro is switched on, by type, for a mission number; -1 for none.
int enabled_intro(GameObject* cam) {
    // The order sets the numbers the tests expect: 0 tutorial, 1 prison, 2 city, 3 bridge, 4
    // train, 5 the shared run-in. The pointers are used without a null check, so the camera must
    // carry all six components.
    engine::Behaviour* intros[] = {
        cam->get_component<Tutorial_CutScene_script>(), cam->get_component<PrisonCut_Scene_Script>(),
        cam->get_component<CityCut_Scene_Script>(),     cam->get_component<BridgeCut_Scene_Script>(),
        cam->get_component<TrainCut_Scene_Script>(),    cam->get_component<RunIN_CutScene_ForAll_Script>()};
    int found = -1;
    for (int i = 0; i < 6; ++i)
        if (intros[i]->enabled()) {
            if (found != -1) return -2;  // two intros at once
            found = i;
        }
    return found;
}

}  // namespace

TEST_F(MissionStartTest, FreshProfileConfiguresTheTutorial) {
    MissionScene s = build(world);
    world.run_frames(1);

    // Nothing was stored beforehand, and the fallback of -9 tells a saved 0 from a missing key:
    // the start has to write the number, not merely assume it.
    EXPECT_EQ(store->get_int("Mission_ID_", -9), 0);
    EXPECT_NEAR(s.player->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(s.player->transform()->euler_angles().y, 30.0f, 1e-3f);
    EXPECT_EQ(s.spawner->NumberOfHomelessZombies, 1);
    EXPECT_TRUE(s.camera->active_self());
    EXPECT_EQ(enabled_intro(s.camera), 0);
    // The tutorial plays both doors. The shutter stays off here, as the table in the next test
    // expects it for mission 2 alone.
    EXPECT_TRUE(s.door1->enabled());
    EXPECT_TRUE(s.door2->enabled());
    EXPECT_FALSE(s.shutter->enabled());
    // Guns 0 to 2 are handed out under keys such as "0IsGunUnlocked". For gun 3 the test asks
    // whether the key exists, so even a stored 0 would fail.
    for (int g = 0; g < 3; ++g) EXPECT_EQ(store->get_int(std::to_string(g) + "IsGunUnlocked"), 1) << g;
    EXPECT_FALSE(store->has_key("3IsGunUnlocked"));
}

TEST_F(MissionStartTest, EachMissionSwitchesOnItsOwnIntro) {
    struct Case {
        int mission;
        int intro;
        const char* run_in;
        bool shutter;
    };
    // Missions 1 to 4 each have an intro of their own, while 5 to 9 share number 5 and differ only
    // in RunInLevel, from RLV1 to RLV5. "No String" is what that field must still hold when the
    // shared intro is not used.
    const Case cases[] = {{1, 1, "No String", false}, {2, 2, "No String", true}, {3, 3, "No String", false},
                          {4, 4, "No String", false}, {5, 5, "RLV1", false},     {6, 5, "RLV2", false},
                          {7, 5, "RLV3", false},      {8, 5, "RLV4", false},     {9, 5, "RLV5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        // A new world for each case, because a start leaves its intro enabled. If the cases shared
        // one scene, the second would find two intros on and enabled_intro would return -2.
        engine::World w;  // current while it lives
        store->set_int("Mission_ID_", c.mission);
        MissionScene s = build(w);
        w.run_frames(1);
        EXPECT_EQ(enabled_intro(s.camera), c.intro);
        EXPECT_TRUE(s.camera->active_self());
        EXPECT_EQ(s.camera->get_component<RunIN_CutScene_ForAll_Script>()->RunInLevel, c.run_in);
        EXPECT_EQ(s.shutter->enabled(), c.shutter);
        EXPECT_FALSE(s.door1->enabled());
        EXPECT_NEAR(s.player->transform()->position().x, 10.0f * c.mission, 1e-4f);
        // The record's lower turn limit is -40 less the mission number, so mission 9 must give
        // -49.
        EXPECT_FLOAT_EQ(s.look->minimumX, -40.0f - c.mission);
        EXPECT_FALSE(store->has_key("1IsGunUnlocked"));  // only the tutorial hands out guns
    }
}

// A negative number ends like a fresh profile: 0 is written over the stored -3 and the tutorial's
// intro is switched on.
TEST_F(MissionStartTest, StoredNegativeMissionIsReplacedByZero) {
    store->set_int("Mission_ID_", -3);
    MissionScene s = build(world);
    world.run_frames(1);
    EXPECT_EQ(store->get_int("Mission_ID_", -9), 0);
    EXPECT_EQ(enabled_intro(s.camera), 0);
}

TEST_F(MissionStartTest, OtherMissionNumbersConfigureButStartNoIntro) {
    store->set_int("Mission_ID_", 10);
    MissionScene s = build(world);
    // Added after build() but before the first frame, at position 10 of the list, so the start
    // finds a record for the stored number although no intro belongs to it.
    auto* extra = GameObject::create("Mission10")->add_component<Mission_manager>();
    extra->PlayerObj = s.player;
    extra->PlayerOBJ = s.look;
    extra->ZombieSpawner = s.spawner;
    // Borrows the start of mission 3, as build() makes only ten of them.
    extra->MissionData.PlayerPos = s.starts[3]->transform();
    // No other record sets this field, so finding 42 in the spawner proves that this record was
    // the one copied.
    extra->MissionData.NumberOfMechZombies = 42;
    s.bootstrap->Missions.push_back(extra);
    world.run_frames(2);
    EXPECT_TRUE(log.contains("No Mission Avaiable"));
    EXPECT_EQ(enabled_intro(s.camera), -1);
    EXPECT_FALSE(s.camera->active_self());
    EXPECT_EQ(s.spawner->NumberOfMechZombies, 42);
    // Unlike a negative number, one that is too high stays in the store.
    EXPECT_EQ(store->get_int("Mission_ID_"), 10);
}

TEST_F(MissionStartTest, MissionTheSceneDoesNotHostIsLoggedNotCrashed) {
    store->set_int("Mission_ID_", 4);
    MissionScene s = build(world);
    s.bootstrap->Missions.resize(3);  // a scene hosting missions 0 to 2 only
    world.run_frames(1);
    EXPECT_TRUE(log.contains("no Mission_manager for mission 4"));
    // The intro depends on the mission number and not on the list, so mission 4 still gets intro 4
    // although its record was not found.
    EXPECT_EQ(enabled_intro(s.camera), 4);
}

TEST_F(MissionStartTest, StartingLevelCopiesTheRecordIntoTheSpawnerAndLook) {
    MissionScene s = build(world);
    Mission_manager* mm = s.missions[0];
    // A reference into the live record: the edits below reach the start because they are made
    // before the first frame.
    MissionDeitalsVariable& d = mm->MissionData;
    d.BossFight = true;
    d.MinTwist = -75;
    d.MaxTwist = 75;
    // The five counts differ from one another, and so do the five healths, so two kinds swapped in
    // the copy would fail the checks below.
    d.NumberOfHomelessZombies = 4;
    d.HomelessZombieHealth = 100;
    d.NumberOfMechZombies = 3;
    d.MechZombieHealth = 150;
    d.NumberOfDogs = 2;
    d.DogHealth = 40;
    d.NumberOfBats = 1;
    d.BatHealth = 30;
    d.NumberOfVenoms = 5;
    d.VenomHealth = 250;
    d.OffsetZombies = 2;
    d.StartSpwaneDelay = 1.5f;
    d.ZombieSpawnDely = 0.75f;
    auto* box = GameObject::create("Box");
    d.ZombieBoxs = {box, s.starts[9]};
    auto* cut = GameObject::create("CutSceneProps");
    // Hidden at first, so finding it active afterwards means the start showed it.
    cut->set_active(false);
    d.CutScene = cut;
    world.run_frames(1);

    // The spawner's object is still inactive, so these are the values as copied. Some names differ
    // between the two sides: NumberOfDogs arrives as NumberOfDogZombies and ZombieSpawnDely as
    // EnemySpwaneDelay.
    const Zombie_Spawner& z = *s.spawner;
    EXPECT_TRUE(z.IsBossFight);
    EXPECT_EQ(z.NumberOfHomelessZombies, 4);
    EXPECT_EQ(z.HomelessZombiesHealth, 100);
    EXPECT_EQ(z.NumberOfMechZombies, 3);
    EXPECT_EQ(z.MechZombiesHealth, 150);
    EXPECT_EQ(z.NumberOfDogZombies, 2);
    EXPECT_EQ(z.DogZombiesHealth, 40);
    EXPECT_EQ(z.NumberOfBatZombies, 1);
    EXPECT_EQ(z.BatZombiesHealth, 30);
    EXPECT_EQ(z.NumberOfVenomZombies, 5);
    EXPECT_EQ(z.VenomZombiesHealth, 250);
    EXPECT_EQ(z.OffsetZombies, 2);
    EXPECT_FLOAT_EQ(z.StartSpwaneDelay, 1.5f);
    EXPECT_FLOAT_EQ(z.EnemySpwaneDelay, 0.75f);
    ASSERT_EQ(z.ZombieBOXs.size(), 2u);
    EXPECT_EQ(z.ZombieBOXs[0].get(), box);
    EXPECT_FLOAT_EQ(s.look->minimumX, -75.0f);
    EXPECT_FLOAT_EQ(s.look->maximumX, 75.0f);
    // The record's two points must replace the scene's single one; appending them would give
    // three.
    ASSERT_EQ(s.look->FocusPoints.size(), 2u);
    EXPECT_EQ(s.look->FocusPoints[1], Vec3(20, 0, 0));
    EXPECT_TRUE(cut->active_self());
}

TEST_F(MissionStartTest, TwistButtonOffKeepsTheScenesFocusPoints) {
    MissionScene s = build(world);
    // The other tests leave TwistBtn at its default, with which the record's points take over.
    // Switched off, the scene's own point survives.
    s.missions[0]->MissionData.TwistBtn = false;
    world.run_frames(1);
    ASSERT_EQ(s.look->FocusPoints.size(), 1u);
    EXPECT_EQ(s.look->FocusPoints[0], Vec3(5, 0, 0));
}

namespace {
struct BossSetup {
    GameObject* extra = nullptr;
    GameObject* boss = nullptr;
};
// Call it after build() and before the first frame, since the start reads the flag and the
// objects. It changes mission 0, the one an empty store starts. Both objects begin hidden; without
// the extra one, ExtraOBJs stays unset.
BossSetup arm_boss(MissionScene& s, bool with_extra) {
    BossSetup b;
    Mission_manager* mm = s.missions[0];
    mm->MissionData.BossFight = true;
    b.boss = GameObject::create("Boss");
    b.boss->set_active(false);
    mm->BossObj = b.boss;
    if (with_extra) {
        b.extra = GameObject::create("Extra");
        b.extra->set_active(false);
        mm->ExtraOBJs = b.extra;
    }
    return b;
}
}  // namespace

TEST_F(MissionStartTest, BossFightWithoutExtraObjectsNeverActivatesTheBoss) {
    MissionScene s = build(world);
    BossSetup b = arm_boss(s, false);
    // At 60 frames a second this is five seconds, far beyond the one second delay tested below, so
    // a boss that was merely late would be caught too.
    world.run_frames(300);
    EXPECT_FALSE(b.boss->active_self());
}

TEST_F(MissionStartTest, BossAppearsOneSecondOfGameTimeLater) {
    MissionScene s = build(world);
    BossSetup b = arm_boss(s, true);
    world.run_frames(1);  // the scene starts
    EXPECT_TRUE(b.extra->active_self());
    world.run_frames(58);  // 59/60 s
    EXPECT_FALSE(b.boss->active_self());
    // 62 frames in all, two past the full second. The margin keeps the test from depending on the
    // exact frame on which the wait ends.
    world.run_frames(3);
    EXPECT_TRUE(b.boss->active_self());
}

TEST_F(MissionStartTest, BossWaitsWhileTheClockIsStopped) {
    MissionScene s = build(world);
    BossSetup b = arm_boss(s, true);
    world.run_frames(1);
    world.clock().set_time_scale(0.0f);  // paused
    // Three seconds' worth of frames, but at scale 0 none of them counts towards the boss's wait.
    world.run_frames(180);
    EXPECT_FALSE(b.boss->active_self());
    world.clock().set_time_scale(1.0f);
    // The wait goes on from where it stopped: the one frame before the pause and these 58 make
    // 59/60 s, still just short.
    world.run_frames(58);
    EXPECT_FALSE(b.boss->active_self());
    world.run_frames(3);
    EXPECT_TRUE(b.boss->active_self());
}

TEST_F(MissionStartTest, NoBossOutsideBossFightsEvenWithExtraObjects) {
    MissionScene s = build(world);
    BossSetup b = arm_boss(s, true);
    s.missions[0]->MissionData.BossFight = false;
    world.run_frames(120);
    // The extra objects appear whether or not there is a boss fight, while the boss needs both the
    // flag and the extra objects. 120 frames are twice its delay.
    EXPECT_TRUE(b.extra->active_self());
    EXPECT_FALSE(b.boss->active_self());
}
