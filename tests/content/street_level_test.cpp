// The street level built headless the way the game loads it: registered scenes, the stored
// mission number, frames stepped. Also the level table's checks.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "content/controller/controller_scene.h"
#include "content/levels/street_level.h"
#include "content/levels/street_level_table.h"
#include "content/scenes.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/platform/prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/on_screen_controls.h"
#include "game/common/data_path.h"
#include "game/common/table_reader.h"
#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/PauseSettings_Manger.h"
#include "game/mission/Score_Script.h"
#include "game/mission/mission_tables.h"
#include "content/mission_ui/mission_ui.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "content/zombies/zombie_kinds.h"
#include "game/common/balance_table.h"
#include "game/zombies/ZombieSpawnBOX_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "shell/Audio_Manager.h"
#include "shell/LeverLoader_Script.h"
#include "engine/platform/system.h"
#include "engine/ui/ui_system.h"
#include "menus/Gun_parts_Script.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Presses the button as a finger at its centre would: "" when it clicked, else why not.
std::string finger(engine::Button* b) {
    return b ? engine::World::current().system<engine::UiSystem>().finger_click(*b) : "no button";
}


int count_named(engine::World& w, const std::string& name) {
    int n = 0;
    for (auto& o : w.objects())
        if (o->name() == name) ++n;
    return n;
}

class StreetLevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    // The game's way in: every scene registered, the mission stored, the level loaded.
    void enter(engine::World& w, int mission) {
        store->set_int("Mission_ID_", mission);
        content::register_scenes(w);
        ASSERT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
        ASSERT_EQ(w.scenes().active_scene().build_index, content::kStreetLevelBuildIndex);
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::log::Capture log;
};

// One build, looked at piece by piece.
TEST_F(StreetLevelTest, BuildsARecognisableNavigableLevel) {
    engine::World w;
    enter(w, 5);
    EXPECT_EQ(log.count(engine::log::Level::Error), 0) << (log.lines().empty() ? "" : log.lines().front().text);

    // Dressing of an overrun street.
    EXPECT_EQ(count_named(w, "Ground"), 1);
    EXPECT_EQ(count_named(w, "Road"), 1);
    EXPECT_EQ(count_named(w, "Pavement"), 2);
    EXPECT_GE(count_named(w, "Building"), 40);
    EXPECT_GE(count_named(w, "BurntCar"), 10);
    EXPECT_GE(count_named(w, "Barricade"), 10);
    EXPECT_GE(count_named(w, "Crate"), 10);
    EXPECT_GE(count_named(w, "LampPost"), 20);
    EXPECT_EQ(count_named(w, "Walkway"), 5);
    for (const char* area : {"Area_Market", "Area_Harbour", "Area_Overpass", "Area_Factory Gate", "Area_Checkpoint"})
        EXPECT_NE(w.find(area), nullptr) << area;

    // Solid things are static colliders; one directional light; ambient and fog set.
    for (const char* solid : {"Ground", "Building", "BurntCar", "Barricade", "Crate", "LampPost", "Walkway"}) {
        for (auto& o : w.objects()) {
            if (o->name() != solid) continue;
            auto* c = o->get_component<engine::BoxCollider>();
            ASSERT_NE(c, nullptr) << solid;
            EXPECT_TRUE(c->is_static()) << solid;
            EXPECT_NE(o->get_component<engine::MeshRenderer>(), nullptr) << solid;
        }
    }
    EXPECT_EQ(w.find_objects_of_type<engine::Light>().size(), 1u);
    const auto& rs = engine::RenderSystem::get().settings;
    EXPECT_TRUE(rs.fog);
    EXPECT_LT(rs.fog_start, rs.fog_end);

    // Spawn boxes of every kind in every yard; ceiling ones where the drop lands, underground
    // ones below.
    int ground = 0, ceiling = 0, under = 0;
    for (auto* b : w.find_objects_of_type<ZombieSpawnBOX_Script>()) {
        const float y = b->transform()->position().y;
        if (b->IsCelling) {
            ++ceiling;
            EXPECT_GT(y, 0.0f);
            EXPECT_LT(y, 0.9f) << "within the placement reach of the ground's mesh";
        } else if (b->IsUnderGround) {
            ++under;
            EXPECT_LT(y, 0.0f);
        } else {
            ++ground;
            EXPECT_NEAR(y, 0.0f, 1e-4f);
        }
    }
    EXPECT_GE(ground, 5 * 5);
    EXPECT_GE(ceiling, 5);
    EXPECT_GE(under, 5);
    EXPECT_GE(static_cast<int>(w.find_objects_with_tag("Barrel").size()), 10);

    // The navigation mesh was built from the level, and a zombie at the far end of the
    // first yard can walk to the player's start.
    auto* nav = w.find_system<engine::NavSystem>();
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(nav->has_mesh());
    EXPECT_GT(nav->polygon_count(), 50);
    std::vector<Vec3> path;
    EXPECT_TRUE(nav->calculate_path(Vec3(0.0f, 0.0f, 49.0f), Vec3(0.0f, 0.0f, 0.0f), path));
    EXPECT_GE(path.size(), 2u);

    // Game manager, sound table, bootstrap with the five run-in missions.
    auto* score = w.find_object_of_type<Score_Script>(true);
    ASSERT_NE(score, nullptr);
    EXPECT_NE(score->game_object()->get_component<Zombie_Spawner>(), nullptr);
    EXPECT_TRUE(score->ScoreText && score->WaveText && score->ZombiesToKill && score->KillStreakText);
    auto* audio = w.find_object_of_type<Audio_Manager>();
    ASSERT_NE(audio, nullptr);
    for (const char* name : {"Theme", "Gun_Fire", "Z_Die", "Score_Sound", "Game_End_aud", "RageMode_Sound"})
        EXPECT_NE(audio->find_row(name), nullptr) << name;
    auto* boot = w.find_object_of_type<GameMission_DataManger_Script>();
    ASSERT_NE(boot, nullptr);
    ASSERT_GE(boot->Missions.size(), 10u);
    for (int m = 0; m < 10; ++m) EXPECT_EQ(static_cast<bool>(boot->Missions[static_cast<std::size_t>(m)]), m >= 5) << m;
    for (int m = 5; m <= 9; ++m) {
        auto& rec = boot->Missions[static_cast<std::size_t>(m)]->MissionData;
        EXPECT_EQ(rec.MissionNumber, m);
        EXPECT_FALSE(rec.ZombieBoxs.empty());
        EXPECT_TRUE(rec.PlayerPos);
    }
    EXPECT_NE(w.find_object_of_type<LeverLoader_Script>(true), nullptr);
}

// The stored mission picks its area, its run-in flag and flight; the touch controls come in
// on top; the run-in's closing event hands over to the player and the waves begin.
TEST_F(StreetLevelTest, StoredRunInMissionStartsItsFlightAndAddsTheControls) {
    for (int m = 5; m <= 9; ++m) {
        SCOPED_TRACE(m);
        engine::World w;
        enter(w, m);
        w.run_frames(3);
        auto* run_in = w.find_object_of_type<RunIN_CutScene_ForAll_Script>(true);
        ASSERT_NE(run_in, nullptr);
        const std::string flag = "RLV" + std::to_string(m - 4);
        EXPECT_EQ(run_in->RunInLevel, flag);
        EXPECT_TRUE(run_in->enabled());
        ASSERT_TRUE(run_in->CameraAnim);
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(run_in->CameraAnim->get_bool("RLV" + std::to_string(k)), k == m - 4) << k;
        EXPECT_TRUE(run_in->CameraAnim->current_state_info().is_name(flag));
        GameObject* player = w.find_with_tag("Player");
        EXPECT_EQ(player, nullptr) << "the player waits, hidden, for the run-in's end";

        // The camera flies over this mission's area (80 m apart along the avenue).
        const float area_x = 80.0f * static_cast<float>(m - 5);
        EXPECT_NEAR(run_in->CutSceneCamera->transform()->position().x, area_x, 40.0f);

        w.run_frames(10);
        EXPECT_TRUE(w.scenes().is_loaded(content::kControllerScene));
        EXPECT_EQ(w.scenes().active_scene().name, content::kStreetLevelScene);
        auto* stick = w.find_object_of_type<engine::OnScreenStick>(true);
        ASSERT_NE(stick, nullptr);
        EXPECT_FALSE(stick->game_object()->active_in_hierarchy()) << "no touch controls over the run-in";
        EXPECT_FALSE(w.find_object_of_type<LeverLoader_Script>()->LoadingScreen->active_self());
        if (m != 7) continue;  // the hand-over once is enough

        w.run_frames(6 * 60);
        EXPECT_FALSE(run_in->enabled());
        EXPECT_FALSE(run_in->CameraAnim->get_bool(flag));
        EXPECT_FALSE(run_in->CutSceneCamera->active_self());
        player = w.find_with_tag("Player");
        ASSERT_NE(player, nullptr);
        EXPECT_NEAR(player->transform()->position().x, area_x, 0.5f);
        EXPECT_TRUE(stick->game_object()->active_in_hierarchy());
        auto* spawner = w.find_object_of_type<Zombie_Spawner>();
        ASSERT_NE(spawner, nullptr);
        // mission 7's count, copied in before the first wave
        EXPECT_EQ(spawner->NumberOfHomelessZombies, game::load_mission_tables().setups[7].record.NumberOfHomelessZombies);
        EXPECT_GT(spawner->TotalEnemyPerWave, 0);
        w.run_frames(5 * 60);
        EXPECT_GT(w.find_objects_with_tag("Zombie").size(), 0u) << "the first wave is under way";
    }
}

// The profile's difficulty scales what the mission sends: the spawner's health per kind and,
// on every zombie that comes, its health and the damage of its blows.
TEST_F(StreetLevelTest, DifficultyScalesZombieHealthAndBlows) {
    const game::MissionTables tables = game::load_mission_tables();
    const auto& setup = tables.setups[5].record;
    const auto& kinds = content::zombie_kinds();
    for (int level = 0; level < game::kDifficultyCount; ++level) {
        SCOPED_TRACE(level);
        store->set_int("Game_Difficulty", level);
        const game::DifficultyLevel& d = game::balance_table().Difficulties[static_cast<std::size_t>(level)];
        engine::World w;
        enter(w, 5);
        w.run_frames(12 * 60);
        auto* spawner = w.find_object_of_type<Zombie_Spawner>();
        ASSERT_NE(spawner, nullptr);
        const auto scaled = [&](int h) { return static_cast<int>(static_cast<float>(h) * d.ZombieHealth + 0.5f); };
        EXPECT_EQ(spawner->HomelessZombiesHealth, scaled(setup.HomelessZombieHealth));
        EXPECT_EQ(spawner->MechZombiesHealth, scaled(setup.MechZombieHealth));
        EXPECT_EQ(spawner->DogZombiesHealth, scaled(setup.DogHealth));
        int seen = 0;
        for (auto* z : w.find_objects_of_type<EnmyMovement_Script>()) {
            const auto* stats = z->get_component<Enmy_Stats_Script>();
            ASSERT_NE(stats, nullptr);
            const float hp = stats->MaxHealth;
            const bool homeless = hp == static_cast<float>(spawner->HomelessZombiesHealth);
            const bool mech = hp == static_cast<float>(spawner->MechZombiesHealth);
            if (!homeless && !mech) continue;  // dogs, bats and the head start are placed otherwise
            const float blow = kinds.get(homeless ? "homeless" : "mech").Damage * d.ZombieDamage;
            EXPECT_FLOAT_EQ(z->Damage, blow) << (homeless ? "homeless" : "mech");
            ++seen;
        }
        EXPECT_GT(seen, 0) << "the first wave is out";
    }
}

// The spawner counts the first wave's head start as already out and makes that many fewer:
// the level has them standing in the yard. Every zombie counted for the wave is there, on
// the navigation mesh and coming, or the wave could never be cleared.
TEST_F(StreetLevelTest, EveryZombieTheFirstWaveCountsIsInTheYardAndComing) {
    for (int m : {5, 8}) {
        SCOPED_TRACE(m);
        engine::World w;
        enter(w, m);
        w.run_frames(6 * 60);  // the run-in hands over by itself
        auto* spawner = w.find_object_of_type<Zombie_Spawner>();
        ASSERT_NE(spawner, nullptr);
        EXPECT_GT(game::load_mission_tables().setups[static_cast<std::size_t>(m)].record.OffsetZombies, 0);
        for (int f = 0; f < 120 * 60 && spawner->Enemycounter < spawner->TotalEnemyPerWave; ++f) w.run_frames(1);
        ASSERT_GE(spawner->Enemycounter, spawner->TotalEnemyPerWave);
        w.run_frames(3 * 60);  // the last ones out get going
        int coming = 0;
        std::string stuck;
        for (auto* st : w.find_objects_of_type<Enmy_Stats_Script>()) {
            if (st->DEAD) continue;
            auto* agent = st->get_component<engine::NavMeshAgent>();
            if (agent && agent->is_on_nav_mesh())
                ++coming;
            else
                stuck += st->game_object()->name() + " ";
        }
        EXPECT_EQ(stuck, "");
        EXPECT_GE(coming, spawner->TotalEnemyPerWave);
    }
}

GameObject* any_named(engine::World& w, const std::string& name) {
    for (auto& o : w.objects())
        if (o->name() == name) return o.get();
    return nullptr;
}

// A won mission ends on the complete screen; once its figures are up, Next moves the
// mission number on and loads the next mission's scene, which starts that mission. The
// pause button stops the clock over the heads-up display and Resume gives both back.
TEST_F(StreetLevelTest, WonMissionShowsCompleteScreenAndNextStartsTheNextMission) {
    engine::World w;
    GameObject::create("MissionCatalogue")->add_component<MissionData_Loader_Script>()->AllMissions =
        game::load_mission_tables().catalogue;
    enter(w, 5);
    w.run_frames(6 * 60);  // the run-in hands over by itself
    auto* score = w.find_object_of_type<Score_Script>();
    ASSERT_NE(score, nullptr);

    GameObject* pause_btn = w.find(content::mission_ui::kPauseButton);
    ASSERT_NE(pause_btn, nullptr);
    ASSERT_EQ(finger(pause_btn->get_component<engine::Button>()), "");
    GameObject* pause = any_named(w, content::mission_ui::kPauseScreen);
    GameObject* fps = any_named(w, "FPSScreen");
    ASSERT_TRUE(pause && fps);
    EXPECT_TRUE(pause->active_self());
    EXPECT_FALSE(fps->active_self());
    EXPECT_EQ(engine::Time::time_scale(), 0.0f);
    w.run_frames(2);
    ASSERT_EQ(finger(w.find(content::mission_ui::kPauseResume)->get_component<engine::Button>()), "");
    EXPECT_FALSE(pause->active_self());
    EXPECT_TRUE(fps->active_self());
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);

    // Kills through the score's own operation, as the firer reports them, up to the limit.
    for (int i = 0; i < 500 && !score->GameEnd; ++i) {
        score->SetCountText();
        w.run_frames(1);
    }
    ASSERT_TRUE(score->GameEnd);
    GameObject* complete = any_named(w, content::mission_ui::kCompleteScreen);
    ASSERT_NE(complete, nullptr);
    EXPECT_FALSE(complete->active_self());
    w.run_frames(static_cast<int>(6.5f * 60));
    EXPECT_TRUE(complete->active_in_hierarchy());
    EXPECT_FALSE(any_named(w, content::mission_ui::kFailedScreen)->active_self());
    const int cash = store->get_int("Player_Cash", 0);
    EXPECT_GE(cash, game::load_mission_tables().catalogue[5].RewardCash);

    engine::Button* next = nullptr;
    for (auto* b : complete->get_components_in_children<engine::Button>())
        if (b->game_object()->name() == content::mission_ui::kNextButton) next = b;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(finger(next), "'EndNextBTN' is not interactable") << "locked while the figures count up";
    w.run_frames(3 * 60);
    ASSERT_EQ(finger(next), "");
    EXPECT_EQ(store->get_int("Mission_ID_", 0), 6);
    w.run_frames(3);
    EXPECT_EQ(w.scenes().active_scene().build_index, content::kStreetLevelBuildIndex);
    auto* run_in = w.find_object_of_type<RunIN_CutScene_ForAll_Script>(true);
    ASSERT_NE(run_in, nullptr);
    EXPECT_EQ(run_in->RunInLevel, "RLV2") << "the reloaded level starts mission 6";
}

// Pop-up texts of a mission's canvas, by what they say.
int popups_saying(GameObject* canvas, const std::string& what) {
    int n = 0;
    for (engine::Transform* c : canvas->transform()->children())
        if (auto* t = c->game_object()->get_component<engine::Text>(); t && t->text == what) ++n;
    return n;
}

// Started straight into a mission, without the menus: the level brings the catalogue, so
// the won mission pays its entry's reward once, 6 s after the last kill; the head-shot and
// streak pop-ups land on the mission's canvas. Loading the level again keeps that holder.
TEST_F(StreetLevelTest, AMissionStartedWithoutTheMenusPaysItsRewardAndShowsItsPopUps) {
    const MissionData_variables entry = game::load_mission_tables().catalogue[6];
    ASSERT_GT(entry.RewardCash, 0);
    ASSERT_GT(entry.RewardGold, 0);
    store->set_int("Player_Cash", 700);
    store->set_int("Player_Gold", 4);
    engine::World w;
    enter(w, 6);
    w.run_frames(6 * 60);  // the run-in hands over by itself
    MissionData_Loader_Script* holder = MissionData_Loader_Script::MissionData_instance.get();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->entry(6), nullptr);
    EXPECT_EQ(holder->entry(6)->RewardCash, entry.RewardCash);

    GameObject* hud = w.find_with_tag("HITCanves");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->name(), "MissionHUD");
    auto* score = w.find_object_of_type<Score_Script>();
    ASSERT_NE(score, nullptr);

    // A head shot from the first zombie out.
    GameObject* head = nullptr;
    for (int f = 0; f < 30 * 60 && !head; ++f) {
        w.run_frames(1);
        auto heads = w.find_objects_with_tag("ZombieHead");
        if (!heads.empty()) head = heads.front();
    }
    ASSERT_NE(head, nullptr);
    auto* part = head->get_component<DismemberOnShot>();
    ASSERT_NE(part, nullptr);
    ASSERT_TRUE(part->OnShot_hit(10.0f, 0.0f));
    EXPECT_EQ(popups_saying(hud, "Head Shot"), 1);
    // Three kills without a hit announce the first streak.
    for (int i = 0; i < 3; ++i) score->SetCountText();
    EXPECT_EQ(popups_saying(hud, "Mullti-Kill"), 1);

    for (int i = 0; i < 500 && !score->GameEnd; ++i) {
        score->SetCountText();
        w.run_frames(1);
    }
    ASSERT_TRUE(score->GameEnd);
    w.run_frames(static_cast<int>(5.8f * 60));
    EXPECT_EQ(store->get_int("Player_Cash", 0), 700) << "not before the 6 s are up";
    w.run_frames(static_cast<int>(0.4f * 60));
    EXPECT_EQ(store->get_int("Player_Cash", 0), 700 + entry.RewardCash);
    EXPECT_EQ(store->get_int("Player_Gold", 0), 4 + entry.RewardGold);
    w.run_frames(3 * 60);
    EXPECT_EQ(store->get_int("Player_Cash", 0), 700 + entry.RewardCash) << "paid once";
    EXPECT_FALSE(log.contains("catalogue")) << "no missing catalogue on the way";
    EXPECT_FALSE(log.contains("HITCanves"));

    // The reloaded level's own copy gives way to the holder that survived.
    ASSERT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
    w.run_frames(2);
    EXPECT_EQ(MissionData_Loader_Script::MissionData_instance.get(), holder);
    int holders = 0;
    for (auto* h : w.find_objects_of_type<MissionData_Loader_Script>(true)) holders += h == holder ? 1 : 100;
    EXPECT_EQ(holders, 1);
}

// A bad level table stops the level's build with a message naming file, entry and field.
TEST_F(StreetLevelTest, BadTableEntriesAreNamed) {
    const std::filesystem::path good = game::data_path("street_level.json");
    std::ifstream in(good);
    ASSERT_TRUE(in.good()) << good;
    const nlohmann::json doc = nlohmann::json::parse(in);
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"no ground box", [](nlohmann::json& d) { d["Areas"][1]["GroundBoxes"] = nlohmann::json::array(); },
         "street_level.json: Areas[1] \"Harbour\": field \"GroundBoxes\""},
        {"missing field", [](nlohmann::json& d) { d["Areas"][2].erase("Crates"); },
         "Areas[2] \"Overpass\": field \"Crates\": missing"},
        {"misspelt field", [](nlohmann::json& d) { d["Lighting"]["FogEnds"] = 3; },
         "Lighting: field \"FogEnds\": unknown field"},
        {"fog ends first", [](nlohmann::json& d) { d["Lighting"]["FogEnd"] = 1.0; }, "Lighting: field \"FogEnd\""},
        {"two areas for one mission", [](nlohmann::json& d) { d["Areas"][4]["Mission"] = 5; },
         "Areas[4] \"Checkpoint\": field \"Mission\": mission 5 has two areas"},
        {"flight keys out of order",
         [](nlohmann::json& d) { d["Areas"][0]["RunInKeys"][1][0] = 0.0; }, "field \"RunInKeys\""},
        {"short car entry", [](nlohmann::json& d) { d["Areas"][3]["Cars"][0] = {1, 2}; },
         "Areas[3] \"Factory Gate\": field \"Cars\": item 0"},
        {"no music", [](nlohmann::json& d) { d["Music"]["Tracks"] = nlohmann::json::array(); },
         "Music: field \"Tracks\""},
        {"no Theme row", [](nlohmann::json& d) { d["Sounds"][0]["Name"] = "Themes"; }, "\"Theme\""},
        {"colour out of range", [](nlohmann::json& d) { d["Lighting"]["FogColor"] = {5, -5, 1e300}; },
         "Lighting: field \"FogColor\": r: 5 is outside 0 .. 1"},
        {"a crate past float", [](nlohmann::json& d) { d["Areas"][0]["Crates"][0] = {1e300, 1, 3}; },
         "Areas[0] \"Market\": field \"Crates\": item 0, part 1: 1e+300 is outside a finite number"},
        {"a car in the next area", [](nlohmann::json& d) { d["Areas"][2]["Cars"][0] = {75, 10, 0}; },
         "Areas[2] \"Overpass\": field \"Cars\": a position (75.000000, 0.000000, 10.000000) lies outside the area"},
        {"a spawn box in the sky", [](nlohmann::json& d) { d["Areas"][1]["CeilingBoxes"] = {{0, 1e6}}; },
         "Areas[1] \"Harbour\": field \"CeilingBoxes\": a position"},
        {"flight key far below", [](nlohmann::json& d) { d["Areas"][4]["RunInKeys"][0][2] = -500; },
         "Areas[4] \"Checkpoint\": field \"RunInKeys\": a position"},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("street_level_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "street_level.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json d = doc;
        c.spoil(d);
        std::ofstream(file) << d.dump(2);
        try {
            content::load_street_level_table(file);
            ADD_FAILURE() << "accepted";
        } catch (const game::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
    EXPECT_NO_THROW(content::load_street_level_table(good));
}

}  // namespace

// What the menus sold shows in the mission: the stored paint on the carried gun, and the
// end footer's links from the links table.
TEST_F(StreetLevelTest, TheCarriedGunWearsItsBoughtPaintAndTheEndFooterOpensTheTableLinks) {
    store->set_int("M9 PistolPaints", 2);  // "Arctic", bought in the menus
    store->set_int("M9 PistolPaints2Isunlocked", 1);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("overrun_links_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path record = dir / "opened.txt";
    const std::filesystem::path launcher = dir / "launcher.sh";
    std::ofstream(launcher) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << record.string() << "\"\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
    engine::Application::set_url_launcher(launcher.string());

    engine::World w;
    enter(w, 5);
    w.run_frames(6 * 60);  // the run-in hands over: the player draws the equipped pistol
    GameObject* pistol = nullptr;
    for (auto& o : w.objects())
        if (o->name() == "Gun_0") pistol = o.get();
    ASSERT_NE(pistol, nullptr);
    auto* parts = pistol->get_component_in_children<Gun_parts_Script>(true);
    ASSERT_NE(parts, nullptr) << "the mission gun carries no paints";
    EXPECT_TRUE(parts->IsGameGun);
    EXPECT_EQ(parts->GunName, "M9 Pistol");
    ASSERT_EQ(parts->Paints.size(), 4u);
    for (std::size_t k = 0; k < parts->Paints.size(); ++k) EXPECT_EQ(parts->Paints[k]->active_self(), k == 2) << k;
    auto* body = parts->Paints[2]->get_component_in_children<engine::MeshRenderer>(true);
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->shared_material()->color.r, 0.85f, 1e-4f);  // the table's Arctic
    EXPECT_EQ(store->get_int("M9 PistolPaints", -1), 2);
    // It is the pistol's model: its painted slide wears the Arctic paint's own texture, and
    // the metal parts keep theirs.
    engine::Transform* slide = parts->Paints[2]->transform()->find("gun_0/Slide");
    ASSERT_NE(slide, nullptr) << "the mission pistol is not its model";
    auto* slide_r = slide->game_object()->get_component<engine::MeshRenderer>();
    ASSERT_NE(slide_r, nullptr);
    EXPECT_EQ(slide_r->shared_material()->name, "0_paint2");
    EXPECT_NEAR(slide_r->shared_material()->color.b, 0.9f, 1e-4f);
    EXPECT_NE(slide_r->shared_material()->texture, nullptr);
    auto* barrel_r = parts->Paints[2]->transform()->find("gun_0/Metal")->game_object()->get_component<engine::MeshRenderer>();
    EXPECT_EQ(barrel_r->shared_material()->name, "0_metal");
    EXPECT_EQ(parts->Paints[1]->transform()->find("gun_0/Slide")->game_object()->get_component<engine::MeshRenderer>()
                  ->shared_material()->name, "0_paint1");
    // Firing runs the slide back and home; a reload drops the magazine out and brings it back.
    auto* cp = pistol->get_component<engine::ClipPlayer>();
    ASSERT_NE(cp, nullptr);
    const float rest_z = slide->local_position().z;
    engine::Transform* mag = parts->Paints[2]->transform()->find("gun_0/Magazine");
    ASSERT_NE(mag, nullptr);
    const float rest_y = mag->local_position().y;
    float back = 0.0f, drop = 0.0f;
    ASSERT_TRUE(cp->play("fire"));
    for (int f = 0; f < 30; ++f) {
        w.run_frames(1);
        back = std::max(back, rest_z - slide->local_position().z);
    }
    EXPECT_GT(back, 0.02f) << "the slide did not move on firing";
    EXPECT_NEAR(slide->local_position().z, rest_z, 1e-3f);
    ASSERT_TRUE(cp->play("reload"));
    for (int f = 0; f < 120; ++f) {
        w.run_frames(1);
        drop = std::max(drop, rest_y - mag->local_position().y);
    }
    EXPECT_GT(drop, 0.1f) << "the magazine did not come out on reloading";
    EXPECT_NEAR(mag->local_position().y, rest_y, 1e-3f);

    // The mission ends; the footer's buttons open the table's addresses.
    auto* score = w.find_object_of_type<Score_Script>();
    ASSERT_NE(score, nullptr);
    score->MissionFailedSet();
    auto& ui = w.system<engine::UiSystem>();
    for (int f = 0; f < 10 * 60 && !(w.find("ShopPrivacyBTN") && w.find("ShopPrivacyBTN")->active_in_hierarchy()); ++f)
        w.run_frames(1);
    auto opened = [&] {
        std::vector<std::string> lines;
        std::ifstream in(record);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    };
    const nlohmann::json links = nlohmann::json::parse(std::ifstream(game::data_path("links.json")));
    // One at a time: each press starts its own launcher.
    const std::pair<const char*, const char*> presses[] = {{"ShopPrivacyBTN", "privacyPolicy"},
                                                            {"ShopMoreAppsBTN", "developerPage"}};
    std::size_t n = 0;
    for (const auto& [b, key] : presses) {
        GameObject* g = w.find(b);
        ASSERT_NE(g, nullptr) << b;
        EXPECT_EQ(ui.finger_click(*g->get_component<engine::Button>()), "") << b;
        ++n;
        for (int i = 0; i < 300 && opened().size() < n; ++i) usleep(10000);
        ASSERT_EQ(opened().size(), n) << b;
        EXPECT_EQ(opened().back(), links.at(key).get<std::string>()) << b;
    }
    engine::Application::set_url_launcher("xdg-open");
    std::filesystem::remove_all(dir);
}
