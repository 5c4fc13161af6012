// The story level built headless the way the game loads it: registered scenes, the
// mission catalogue from the menus, the stored mission number, frames stepped. Also the
// level table's checks.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "tests/content/layout_check.h"
#include "content/controller/controller_scene.h"
#include "content/levels/story_level.h"
#include "content/levels/story_level_table.h"
#include "content/scenes.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/platform/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/common/data_path.h"
#include "game/common/table_reader.h"
#include "game/cutscenes/BridgeCut_Scene_Script.h"
#include "game/cutscenes/CityCut_Scene_Script.h"
#include "game/cutscenes/CutSceneZombiePos.h"
#include "game/cutscenes/PrisonCut_Scene_Script.h"
#include "game/cutscenes/TrainCut_Scene_Script.h"
#include "game/cutscenes/CutScene_HelperScript.h"
#include "game/cutscenes/Tutorial_CutScene_script.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/Tutorial_script.h"
#include "game/mission/mission_tables.h"
#include "game/player/playercontroller.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/zombies/ZombieSpawnBOX_Script.h"
#include "game/zombies/Zombie_Spawner.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Presses the button as a finger at its centre would: "" when it clicked, else why not.
std::string finger(engine::Button* b) {
    // Goes through the current world, so the world under test must be the current one. A missing
    // button becomes a reason in the failure text, not a crash.
    return b ? engine::World::current().system<engine::UiSystem>().finger_click(*b) : "no button";
}


// Counts exact names over all the world's objects, whether or not they are active.
int count_named(engine::World& w, const std::string& name) {
    int n = 0;
    for (auto& o : w.objects())
        if (o->name() == name) ++n;
    return n;
}

// Finds the first object with this exact name without asking whether it is active, which the tests
// need for panels and texts that start hidden. Null when there is none.
GameObject* any_named(engine::World& w, const std::string& name) {
    for (auto& o : w.objects())
        if (o->name() == name) return o.get();
    return nullptr;
}

// Gives each test its own in-memory preferences and a log capture, with terminal output off. The
// worlds are local to the tests, so they are gone before the store is uninstalled.
class StoryLevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    // The game's way in: the catalogue the menus left behind, every scene registered, the
    // mission stored, the level loaded by its build index as the menus do.
    void enter(engine::World& w, int mission) {
        // The level picks its mission from this stored number, so it has to be written before the
        // load.
        store->set_int("Mission_ID_", mission);
        // The catalogue holder must exist before the level, as it does after the menus; the level
        // brings one of its own that gives way to it.
        GameObject::create("MissionCatalogue")->add_component<MissionData_Loader_Script>()->AllMissions =
            game::load_mission_tables().catalogue;
        content::register_scenes(w);
        // A failed ASSERT leaves this helper alone; the calling test still carries on and reports
        // its own failures.
        ASSERT_TRUE(w.scenes().load_scene(content::kStoryLevelBuildIndex));
        // The load above is only queued, so the active scene can be checked just after this.
        w.scenes().apply_pending();
        ASSERT_EQ(w.scenes().active_scene().name, content::kStoryLevelScene);
    }

    // The five intros are components of one camera object, told apart by type. Returns null if the
    // boot object or its camera is missing, or for a mission outside 0 to 4.
    static engine::Behaviour* intro_of(engine::World& w, int mission) {
        auto* boot = w.find_object_of_type<GameMission_DataManger_Script>(true);
        if (!boot || !boot->CutSceneCamera) return nullptr;
        GameObject* cam = boot->CutSceneCamera.get();
        switch (mission) {
            case 0: return cam->get_component<Tutorial_CutScene_script>();
            case 1: return cam->get_component<PrisonCut_Scene_Script>();
            case 2: return cam->get_component<CityCut_Scene_Script>();
            case 3: return cam->get_component<BridgeCut_Scene_Script>();
            case 4: return cam->get_component<TrainCut_Scene_Script>();
            default: return nullptr;
        }
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    // Created with the fixture, so it already listens when a test starts to build its level.
    engine::log::Capture log;
};

TEST_F(StoryLevelTest, BuildsFiveWalledNavigableAreas) {
    engine::World w;
    enter(w, 1);
    // Loading must log no error; any that appears is printed with its text.
    for (auto& l : log.lines()) EXPECT_NE(l.level, engine::log::Level::Error) << l.text;

    for (const char* area : {"Area_Clinic", "Area_Prison", "Area_City Corner", "Area_Long Bridge", "Area_Rail Yard"})
        EXPECT_NE(w.find(area), nullptr) << area;
    // Four walls for each of the five areas, as a lower bound.
    EXPECT_GE(count_named(w, "Wall"), 5 * 4);
    EXPECT_GE(count_named(w, "Bed"), 6);
    EXPECT_GE(count_named(w, "CellWall"), 10);
    EXPECT_GE(count_named(w, "BurntCar"), 9);
    EXPECT_EQ(count_named(w, "HelicopterWreck"), 1);
    EXPECT_EQ(count_named(w, "Walkway"), 3);
    // Level geometry must have box colliders marked static. Names with many objects are checked
    // one object at a time, so a single faulty wall is caught.
    for (const char* solid : {"Ground", "Wall", "Bed", "CellWall", "BurntCar", "Barricade", "Crate", "HelicopterWreck"})
        for (auto& o : w.objects()) {
            if (o->name() != solid) continue;
            auto* c = o->get_component<engine::BoxCollider>();
            ASSERT_NE(c, nullptr) << solid;
            EXPECT_TRUE(c->is_static()) << solid;
        }
    EXPECT_EQ(w.find_objects_of_type<engine::Light>().size(), 1u);
    EXPECT_GE(static_cast<int>(w.find_objects_with_tag("Barrel").size()), 10);

    // Every mission has its start, its own spawn boxes (inside its own area), and mission 4
    // its boss; the rest of the numbers belong to the street level.
    auto* boot = w.find_object_of_type<GameMission_DataManger_Script>();
    ASSERT_NE(boot, nullptr);
    ASSERT_GE(boot->Missions.size(), 10u);
    // Of the first ten slots, 0 to 4 must be filled and 5 to 9 empty.
    for (int m = 0; m < 10; ++m) EXPECT_EQ(static_cast<bool>(boot->Missions[static_cast<std::size_t>(m)]), m <= 4) << m;
    auto* nav = w.find_system<engine::NavSystem>();
    ASSERT_NE(nav, nullptr);
    // The path checks below mean nothing without a built mesh, so the test stops here if there is
    // none.
    ASSERT_TRUE(nav->has_mesh());
    for (int m = 0; m <= 4; ++m) {
        SCOPED_TRACE(m);
        auto& mm = *boot->Missions[static_cast<std::size_t>(m)];
        EXPECT_EQ(mm.MissionData.MissionNumber, m);
        ASSERT_TRUE(mm.MissionData.PlayerPos);
        const Vec3 start = mm.MissionData.PlayerPos->position();
        // Areas lie 80 units apart along x, so mission 3 starts at x 240.
        EXPECT_NEAR(start.x, 80.0f * m, 1e-3f);
        ASSERT_FALSE(mm.MissionData.ZombieBoxs.empty());
        EXPECT_EQ(static_cast<bool>(mm.BossObj), m == 4);
        // A zombie from each ground box of the area can walk to the player's start.
        for (auto& box : mm.MissionData.ZombieBoxs) {
            auto* s = box->get_component<ZombieSpawnBOX_Script>();
            ASSERT_NE(s, nullptr);
            const Vec3 p = box->transform()->position();
            // With starts 80 apart, a box within 20 of this start cannot lie within 20 of a
            // neighbour's, which catches a box filed under the wrong mission.
            EXPECT_NEAR(p.x, start.x, 20.0f);
            // Ceiling and underground boxes are checked for place alone; the walk is asked of
            // ground boxes.
            if (s->IsCelling || s->IsUnderGround) continue;
            std::vector<Vec3> path;
            // The target is the start's x and z at height 0, so a start marker placed above the
            // ground does not spoil the search.
            EXPECT_TRUE(nav->calculate_path(p, Vec3(start.x, 0.0f, start.z), path)) << p.x << "," << p.z;
            // The expectation above does not stop the test, and back() on an empty path would be
            // undefined.
            if (!path.empty()) {
                // The last point is compared too, so a path that stops short of the start does not
                // pass.
                EXPECT_NEAR(path.back().x, start.x, 1.0f);
            }
        }
    }
}

// Each story mission starts its own intro with its own flag, over its own area; Skip hands
// the game to the player and the waves begin (in mission 0, the tutorial's first lesson).
TEST_F(StoryLevelTest, EachMissionStartsItsIntroAndSkipHandsOverToPlay) {
    // Each mission gets its own world, as intros, flags and the player's state would otherwise
    // carry over.
    for (int m = 0; m <= 4; ++m) {
        SCOPED_TRACE(m);
        engine::World w;
        enter(w, m);
        w.run_frames(3);
        for (int k = 0; k <= 4; ++k) {
            engine::Behaviour* intro = intro_of(w, k);
            ASSERT_NE(intro, nullptr) << k;
            // All five intros are looked at, so a second one running beside the right one fails as
            // well.
            EXPECT_EQ(intro->enabled(), k == m) << k;
        }
        auto* boot = w.find_object_of_type<GameMission_DataManger_Script>();
        GameObject* cam = boot->CutSceneCamera.get();
        EXPECT_TRUE(cam->active_self());
        auto* anim = cam->get_component<engine::Animator>();
        ASSERT_NE(anim, nullptr);
        // Flags count from 1 and missions from 0: mission 0 sets LV1, mission 4 sets LV5.
        const std::string flag = "LV" + std::to_string(m + 1);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(anim->get_bool("LV" + std::to_string(k)), k == m + 1) << k;
        EXPECT_TRUE(anim->current_state_info().is_name(flag));
        // The camera may stray 30 units from its area's centre line. For mission 2 that is x 130
        // to 190, clear of the 50 to 110 allowed for mission 1.
        EXPECT_NEAR(cam->transform()->position().x, 80.0f * m, 30.0f);
        EXPECT_EQ(w.find_with_tag("Player"), nullptr) << "the player waits, hidden, for the intro's end";
        auto* helper = w.find_object_of_type<CutScene_HelperScript>();
        ASSERT_NE(helper, nullptr);
        // The two doors take part in mission 0's intro and the shutter in mission 2's; elsewhere
        // their scripts must stay off.
        EXPECT_EQ(helper->Door1->enabled(), m == 0);
        EXPECT_EQ(helper->Door2->enabled(), m == 0);
        EXPECT_EQ(helper->Shutter->enabled(), m == 2);

        // The intro's first line comes from the flight's event; the title types the name.
        w.run_frames(90);
        // A second and a half in, the first line must be showing.
        auto* line = w.find(content::kIntroDialogueText);
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->active_self());
        EXPECT_FALSE(line->get_component<engine::Text>()->text.empty());
        auto* pad = w.find_object_of_type<content::ControlsFollowPlayer>(true);
        ASSERT_NE(pad, nullptr);
        EXPECT_FALSE(pad->controls->active_in_hierarchy()) << "no touch controls over the intro";
        if (m == 0) {
            EXPECT_TRUE(log.contains("CutScene Start1"));
            // The default is 0, so a 1 proves that the key was written.
            EXPECT_EQ(store->get_int("1IsGunUnlocked", 0), 1);
            w.run_frames(4 * 60);  // the doors burst open and the three slide in
            // A door that never moved would still have the identity rotation.
            EXPECT_NE(helper->Door1->transform()->rotation(), engine::Quat(1, 0, 0, 0));
            auto* z = w.find("IntroZombie2");
            ASSERT_NE(z, nullptr);
            EXPECT_TRUE(z->get_component<CutSceneZombiePos>()->ZombieStarrmovie);
            // The sum is 49.5; the zombie must have come below that z, so having its flag set
            // without moving is not enough.
            EXPECT_LT(z->transform()->position().z, 22.0f + 28.0f - 0.5f);
        }

        auto* skip = w.find(content::kIntroSkipButton);
        ASSERT_NE(skip, nullptr);
        ASSERT_EQ(finger(skip->get_component<engine::Button>()), "");
        // Two frames for the click to take effect before the handover is checked.
        w.run_frames(2);
        // The handover has several parts, each checked by itself: the intro goes off, its camera
        // is hidden, its flag is cleared, and the player appears within half a unit of the area's
        // x.
        EXPECT_FALSE(intro_of(w, m)->enabled());
        EXPECT_FALSE(cam->active_self());
        EXPECT_FALSE(anim->get_bool(flag));
        GameObject* player = w.find_with_tag("Player");
        ASSERT_NE(player, nullptr);
        EXPECT_NEAR(player->transform()->position().x, 80.0f * m, 0.5f);
        auto* spawner = w.find_object_of_type<Zombie_Spawner>();
        ASSERT_NE(spawner, nullptr);
        EXPECT_GT(spawner->TotalEnemyPerWave, 0);

        if (m == 0) {
            // The tutorial starts with play: its first lesson stops the clock.
            auto* tut = w.find_object_of_type<Tutorial_script>();
            ASSERT_NE(tut, nullptr);
            // A little over a second brings up the first lesson.
            w.run_frames(70);
            EXPECT_TRUE(tut->MoveAroundScreen->active_self());
            EXPECT_TRUE(tut->BlackScreen->active_self());
            // Frames can still be stepped with the clock stopped; only scaled time stands still.
            EXPECT_EQ(engine::Time::time_scale(), 0.0f);
            EXPECT_FALSE(tut->PauseBtn->game_object()->active_self());
        } else {
            // Six seconds are enough for the spawner to put out at least one zombie.
            w.run_frames(6 * 60);
            EXPECT_GT(w.find_objects_with_tag("Zombie").size(), 0u) << "the first wave is under way";
        }
    }
}

// Without Skip, the flight's events play the dialogue routines and the last one ends it.
TEST_F(StoryLevelTest, IntroPlaysItsLinesAndHandsOverByItself) {
    // The intro length is read from the level's own table, so the timing here follows when the
    // data is changed.
    const content::StoryLevelTable table = content::load_story_level_table();
    for (int m : {1, 3}) {
        SCOPED_TRACE(m);
        engine::World w;
        enter(w, m);
        // Indexes the areas by mission number, which relies on the table listing them in mission
        // order.
        const float length = table.areas[static_cast<std::size_t>(m)].intro_length;
        // The text may still be hidden this early, so it is looked up without regard to its state.
        GameObject* line = any_named(w, content::kIntroDialogueText);
        ASSERT_NE(line, nullptr);
        auto* text = line->get_component<engine::Text>();
        // Stops 1.5 seconds before the flight ends and then runs 3 seconds more, to 1.5 seconds
        // past it. A flight of 20 seconds would give 1110 frames and then 180. The player must be
        // absent at the first stop and present at the second.
        w.run_frames(static_cast<int>((length - 1.5f) * 60.0f));
        EXPECT_EQ(w.find_with_tag("Player"), nullptr);
        w.run_frames(static_cast<int>(3.0f * 60.0f));
        // The text component keeps its last line after the intro is over, so the final words can
        // still be read here.
        EXPECT_EQ(text->text, m == 1 ? "I Am Ready" : "Here we go again, Come on!");
        EXPECT_FALSE(intro_of(w, m)->enabled());
        EXPECT_NE(w.find_with_tag("Player"), nullptr);
    }
}

// The level brings its own catalogue holder for a start without the menus; after the
// menus it gives way to theirs. Its mission canvas takes the pop-up texts.
TEST_F(StoryLevelTest, KeepsTheMenusCatalogueAndTagsItsMissionCanvasForPopUps) {
    engine::World w;
    enter(w, 2);
    // Taken before any frame has run, while the instance is still the one made by enter.
    MissionData_Loader_Script* menus = MissionData_Loader_Script::MissionData_instance.get();
    ASSERT_NE(menus, nullptr);
    w.run_frames(2);
    EXPECT_EQ(MissionData_Loader_Script::MissionData_instance.get(), menus);
    // Exactly one holder may remain; it is not enough for the instance to point to the right one
    // while a second lives on.
    EXPECT_EQ(w.find_objects_of_type<MissionData_Loader_Script>(true).size(), 1u);
    GameObject* canvas = any_named(w, "MissionHUD");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->tag(), "HITCanves");
}

// A blow that lands after the tutorial's floor in a frame (a zombie updating later, an
// animation event) must not kill: the player's own death check comes first next frame.
TEST_F(StoryLevelTest, TutorialPlayerSurvivesBlowsLandingAfterTheFloor) {
    // Deals one blow in each of its updates while any are left. Each takes 40 more than the
    // player's current health, so at 60 it deals 100, and any blow would kill if nothing held the
    // health up.
    struct LateBlow : engine::Behaviour {
        engine::Ref<playercontroller> pc;
        int blows = 0;
        void update() override {
            // The reference is tested on every update, since the player could be gone after an
            // earlier blow.
            if (pc && blows > 0) {
                --blows;
                pc->Damage(pc->hitpoints + 40.0f, nullptr);
            }
        }
    };
    engine::World w;
    enter(w, 0);
    w.run_frames(120);
    auto* skip = w.find(content::kIntroSkipButton);
    ASSERT_NE(skip, nullptr);
    ASSERT_EQ(w.system<engine::UiSystem>().finger_click(*skip->get_component<engine::Button>()), "");
    auto* tut = w.find_object_of_type<Tutorial_script>(true);
    ASSERT_NE(tut, nullptr);
    // Waits for the tutorial's own signal, up to five seconds, because its floor on health cannot
    // be relied on before it has started.
    for (int i = 0; i < 300 && !tut->started(); ++i) w.run_frames(1);
    ASSERT_TRUE(tut->started()) << "the tutorial starts with play";
    auto* pc = w.find_object_of_type<playercontroller>();
    ASSERT_NE(pc, nullptr);
    // Made now, so it updates after the player and the tutorial.
    auto* blow = GameObject::create("LateBlow")->add_component<LateBlow>();
    blow->pc = pc;
    // Five blows in ten frames: one frame after another is struck, and frames without a blow
    // follow in which a late death would show.
    blow->blows = 5;
    w.run_frames(10);
    EXPECT_NE(w.find_object_of_type<playercontroller>(), nullptr) << "the player died in the tutorial";
    // Surviving is not enough; health must also be back at the tutorial's floor or above.
    EXPECT_GE(pc->hitpoints, Tutorial_script::kLowestHealth);
}

// The story level's intro and its screen in play, with the touch controls and its heads-up
// display, keep every control on the screen, finger-sized and apart on every size.
TEST_F(StoryLevelTest, IntroAndPlayKeepTheirControlsApart) {
    engine::World w;
    enter(w, 1);
    w.run_frames(120);
    GameObject* skip = w.find(content::kIntroSkipButton);
    ASSERT_NE(skip, nullptr);
    // Must come before the click, while the intro's own controls are still on the screen.
    layout::expect_controls_apart(w, "intro");
    ASSERT_EQ(w.system<engine::UiSystem>().finger_click(*skip->get_component<engine::Button>()), "");
    // The player appears only once the intro has handed over, so its presence marks the start of
    // play.
    for (int i = 0; i < 600 && !w.find_object_of_type<playercontroller>(); ++i) w.run_frames(1);
    ASSERT_NE(w.find_object_of_type<playercontroller>(), nullptr);
    // One second in play gives the heads-up display and touch controls time to appear before they
    // are measured.
    w.run_frames(60);
    layout::expect_controls_apart(w, "in play");
}

// Each lesson's tap target stands over the control it teaches, so a finger on that control
// lands on the target, for either control side and on a wide and a tall phone; rage's ring
// stands round the fire button.
TEST_F(StoryLevelTest, TutorialTapTargetsStandOverTheirControls) {
    for (int set : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "control set " << set);
        // The control side is stored before the level is built, so that the controls come up on
        // that side.
        store->set_int("Player_controlSet", set);
        engine::World w;
        enter(w, 0);
        w.run_frames(120);
        ASSERT_EQ(w.system<engine::UiSystem>().finger_click(*w.find(content::kIntroSkipButton)->get_component<engine::Button>()),
                  "");
        auto* tut = w.find_object_of_type<Tutorial_script>(true);
        for (int i = 0; i < 300 && !tut->started(); ++i) w.run_frames(1);
        ASSERT_TRUE(tut->started());
        // Set 1 gives the suffix R and set 0 gives L. The rage and heal buttons have a copy for
        // each side; the other three have a single name.
        const char* side = set == 1 ? "R" : "L";
        struct Row {
            const char* target;
            std::string control;
        };
        const Row rows[] = {{"TutorialFireTap", "Fire1Button"},
                            {"TutorialReloadTap", "ReloadButton"},
                            {"TutorialGrenadeTap", "ThrowGrenadeButton"},
                            {"TutorialRageTap", std::string("RageButton") + side},
                            {"TutorialHealTap", std::string("HealButton") + side}};
        // Shown for the layout only: the panels and the fire button the lessons would show.
        for (const Row& r : rows) {
            GameObject* target = any_named(w, r.target);
            ASSERT_NE(target, nullptr) << r.target;
            // A target is shown through its parent panel, so the parent is switched on. The
            // control is switched on as well, so that both compete for the finger.
            target->transform()->parent()->game_object()->set_active(true);
            any_named(w, r.control)->set_active(true);
        }
        GameObject* ring = any_named(w, std::string("RageFireDecor") + side);
        ASSERT_NE(ring, nullptr);
        ring->set_active(true);
        auto& ui = w.system<engine::UiSystem>();
        for (engine::Vec2 screen : {engine::Vec2(1280, 720), engine::Vec2(2400, 1080), engine::Vec2(720, 1280)}) {
            SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
            ui.set_screen_size(screen);
            // One frame is needed for the layout to follow the new size; the rectangles read below
            // would otherwise belong to the previous screen.
            w.run_frames(1);
            for (const Row& r : rows) {
                const engine::Rect c = ui.screen_rect(any_named(w, r.control));
                // Asks what a finger at the control's centre would hit. The control itself lies
                // there too, so the answer also shows that the target is in front of it.
                engine::Selectable* hit = ui.selectable_at(c.center());
                ASSERT_NE(hit, nullptr) << r.control;
                EXPECT_EQ(hit->game_object()->name(), r.target) << "a finger on " << r.control;
            }
            const engine::Rect fire = ui.screen_rect(any_named(w, "Fire1Button"));
            const engine::Rect around = ui.screen_rect(ring);
            // With upright rectangles, having both opposite corners inside means that the whole
            // button is inside.
            EXPECT_TRUE(around.contains(fire.min) && around.contains(fire.max())) << "the ring is round the fire button";
        }
    }
}

TEST_F(StoryLevelTest, BadTableEntriesAreNamed) {
    const std::filesystem::path good = game::data_path("story_level.json");
    std::ifstream in(good);
    ASSERT_TRUE(in.good()) << good;
    // The sound table is parsed once and kept unchanged as the source of each case's copy.
    const nlohmann::json doc = nlohmann::json::parse(in);
    // One way to damage the table and a fragment the error must contain. The fragments hold the
    // area's index, name and field, so a message that only says the table is bad would fail.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* message;
    };
    // Most cases break one rule and leave the rest sound. Erasing entry 4 of mission 4's line
    // times, for example, leaves four where its intro needs five, and moving a mission to 3 gives
    // that number two areas.
    const Case cases[] = {
        {"no ground box", [](nlohmann::json& d) { d["Areas"][1]["GroundBoxes"] = nlohmann::json::array(); },
         "story_level.json: Areas[1] \"Prison\": field \"GroundBoxes\""},
        {"spawn box outside", [](nlohmann::json& d) { d["Areas"][2]["GroundBoxes"][0] = {0.0, 90.0}; },
         "Areas[2] \"City Corner\": field \"GroundBoxes\": a spawn box lies outside"},
        {"missing field", [](nlohmann::json& d) { d["Areas"][3].erase("Cars"); },
         "Areas[3] \"Long Bridge\": field \"Cars\": missing"},
        {"wrong number of lines", [](nlohmann::json& d) { d["Areas"][4]["DialogueAt"].erase(4); },
         "Areas[4] \"Rail Yard\": field \"DialogueAt\": mission 4's intro has 5"},
        {"lines out of order", [](nlohmann::json& d) { d["Areas"][0]["DialogueAt"][2] = 0.5; },
         "Areas[0] \"Clinic\": field \"DialogueAt\""},
        {"last line after the flight", [](nlohmann::json& d) { d["Areas"][1]["IntroLength"] = 5.0; },
         "Areas[1] \"Prison\": field \"DialogueAt\""},
        {"tutorial without its zombies",
         [](nlohmann::json& d) { d["Areas"][0]["IntroZombies"] = nlohmann::json::array(); },
         "Areas[0] \"Clinic\": field \"IntroZombies\""},
        {"ceiling box without a walkway", [](nlohmann::json& d) { d["Areas"][0]["CeilingBoxes"] = {{0.0, 5.0}}; },
         "field \"CeilingBoxes\""},
        {"two areas for one mission", [](nlohmann::json& d) { d["Areas"][4]["Mission"] = 3; }, "has two areas"},
        {"misspelt field", [](nlohmann::json& d) { d["Music"]["Intros"] = "x"; }, "Music: field \"Intros\": unknown"},
        {"fog ends first", [](nlohmann::json& d) { d["Lighting"]["FogEnd"] = 1.0; }, "Lighting: field \"FogEnd\""},
        {"no Theme row", [](nlohmann::json& d) { d["Sounds"][0]["Name"] = "Themes"; }, "\"Theme\""},
    };
    // The process id in the name keeps test runs going on at the same time from writing over each
    // other's file.
    const auto dir = std::filesystem::temp_directory_path() / ("story_level_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The file keeps the real table's name, because the first case expects the error to begin with
    // it.
    const auto file = dir / "story_level.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so the damage of one does not add to the next.
        nlohmann::json d = doc;
        c.spoil(d);
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // on disk before the load reads it. Opening it again empties what the last case wrote.
        std::ofstream(file) << d.dump(2);
        try {
            content::load_story_level_table(file);
            // Records the failure without leaving the loop, so the remaining cases still run. An
            // exception of another type is not caught below and fails the test.
            ADD_FAILURE() << "accepted";
        } catch (const game::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
    // The undamaged table must load, which shows that the refusals above came from the damage.
    EXPECT_NO_THROW(content::load_story_level_table(good));
}

}  // namespace
