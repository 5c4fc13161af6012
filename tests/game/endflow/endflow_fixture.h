#pragma once
#include <algorithm>
// A small game for the mission's way out: the menu scene "UI_Screen" (build index 1) and
// mission scenes at build indexes 2 to 11, each with the real end UI, pause menu, scene
// loader and audio manager; the catalogue (mission m hosted at build index 2 + m) survives
// every load, as in the game.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/controller/controller_scene.h"
#include "content/mission_ui/mission_ui.h"
#include "engine/core/log.h"
#include "ads/RemoteValues.h"
#include "nlohmann/json.hpp"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/event_reporter.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionCanves_Manager_script.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/MissionHeader_Manger.h"
#include "game/mission/MissionProgression_Script.h"
#include "game/mission/MissionShop_Manager.h"
#include "game/mission/PauseSettings_Manger.h"
#include "game/mission/RageMode_Script.h"
#include "shell/Audio_Manager.h"
#include "shell/LeverLoader_Script.h"

namespace endflow_test {

namespace keys = game::profile;
using engine::GameObject;

inline constexpr int kMenuIndex = 1;
inline int scene_of(int mission) { return 2 + mission; }

inline engine::ClipRef clip(const char* name) {
    return std::make_shared<engine::AudioClip>(name, 8000, 1, std::vector<std::int16_t>(800));
}

struct EndFlowTest : ::testing::Test {
    engine::World world;
    engine::log::Capture log;
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();

    // The objects of the mission scene loaded last.
    content::mission_ui::MissionEndUi ui;
    content::mission_ui::PauseMenu pause;
    MissionCanves_Manager_script* hud = nullptr;
    Audio_Manager* audio = nullptr;
    GameObject* fps = nullptr;
    GameObject* left_set = nullptr;
    GameObject* right_set = nullptr;
    GameObject* rage_left = nullptr;
    GameObject* rage_right = nullptr;
    RageMode_Script* rage = nullptr;
    GameObject* controller = nullptr;  // the touch controls' canvas
    int builds = 0;  // mission scenes built so far
    RemoteValues* facade = nullptr;

    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
        world.scenes().register_scene({"UI_Screen", kMenuIndex, [](const engine::Scene&) {
                                           GameObject::create("MenuRoot");
                                       }, {[] {}, [] {}, [] {}, [] {}, [] {}}});  // loads over frames
        for (int m = 0; m < 10; ++m)
            world.scenes().register_scene(
                {"Mission_" + std::to_string(m), scene_of(m), [this](const engine::Scene&) { build_mission_scene(); },
                 {[] {}, [] {}}});
        world.begin_batch();
        auto* catalogue = GameObject::create("Catalogue")->add_component<MissionData_Loader_Script>();
        for (int m = 0; m < 10; ++m) {
            MissionData_variables e;
            e.MissionID = m;
            e.RewardCash = 100 * (m + 1);
            e.ConnectedSceneBuildID = scene_of(m);
            catalogue->AllMissions.push_back(e);
        }
        world.end_batch();
        // The real facade, counting every placement call (threshold 100 never fires).
        GameObject* ads = GameObject::create("Facade");
        world.dont_destroy_on_load(ads);
        facade = ads->add_component<RemoteValues>();
        facade->param3 = facade->param4 = facade->param5 = facade->param6 = facade->param7 = facade->param8 = 100;
        sdk::analytics::Analytics::reset();
        sdk::analytics::EventReporter::reset();
    }
    /// The custom events that went out through the facade.
    std::vector<std::string> facade_events() const {
        std::vector<std::string> out;
        for (const auto& e : sdk::analytics::Analytics::events())
            if (e.category == "design") out.push_back(nlohmann::json::parse(e.json).value("event_id", ""));
        return out;
    }
    bool facade_heard(const std::string& name) const {
        auto v = facade_events();
        return std::find(v.begin(), v.end(), name) != v.end();
    }
    bool second_heard(const std::string& name) const {
        const auto& v = sdk::analytics::EventReporter::sent();
        return std::find(v.begin(), v.end(), name) != v.end();
    }
    void clear_events() {
        sdk::analytics::Analytics::reset();
        sdk::analytics::EventReporter::reset();
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    void build_mission_scene() {
        ++builds;
        GameObject::create("Loader")->add_component<LeverLoader_Script>();
        audio = GameObject::create("AudioManager")->add_component<Audio_Manager>();
        for (const char* n : {"Theme", "Button_click_Audio_1", "Button_click_Audio_2"}) {
            Audio_Variables row;
            row.name = n;
            row.clip = clip(n);
            audio->Audios.push_back(row);
        }
        GameObject* hud_canvas = GameObject::create("HUD");
        hud_canvas->add_component<engine::Canvas>();
        fps = GameObject::create("FPSScreen", hud_canvas->transform());
        left_set = GameObject::create("LeftSet", fps->transform());
        right_set = GameObject::create("RightSet", fps->transform());
        rage_left = GameObject::create("RageLeft", left_set->transform());
        rage_right = GameObject::create("RageRight", right_set->transform());
        GameObject* rage_holder = GameObject::create("Rage", fps->transform());
        rage_holder->set_active(false);  // only its flag is read here
        rage = rage_holder->add_component<RageMode_Script>();
        ui = content::mission_ui::build_mission_end_ui();
        content::mission_ui::PauseMenuInput in;
        in.fps_screen = fps;
        in.left_set = {left_set};
        in.right_set = {right_set};
        in.rage_left = rage_left;
        in.rage_right = rage_right;
        in.audio = audio;
        pause = content::mission_ui::build_pause_menu(in);
        hud = content::mission_ui::add_pause_button(hud_canvas, pause, fps);
        // Every mission adds the touch controls on top (here in the same scene).
        controller = content::build_controller();
    }

    /// Loads mission m's scene with "Mission_ID_" at `id` and lets it start.
    void enter_mission(int m, int id) {
        keys::set_int(keys::kMissionId, id);
        world.scenes().load_scene_now("Mission_" + std::to_string(m));
        world.run_frames(1);
    }
    /// What the score does at the end: show a screen with the header and footer, then the figures.
    void end_mission(bool won, int kills = 37, int streak = 4, int reward = 500) {
        (won ? ui.complete_screen : ui.failed_screen)->set_active(true);
        ui.header_screen->set_active(true);
        ui.footer->set_active(true);
        (won ? ui.complete : ui.failed)->SetUI_Text(kills, streak, reward);
    }
    void run_seconds(double s) { world.run_frames(static_cast<int>(s * 60.0 + 0.5)); }
    /// Long enough for the buttons to unlock and figures up to 500 to finish counting.
    void finish_figures() { run_seconds(3.5); }
    /// Long enough for a direct or a loading-screen load to finish.
    void settle() { world.run_frames(20); }

    /// Why a finger at the button's centre would not press it; empty when it would.
    std::string refusal(engine::Button* b) {
        if (!b) return "no button";
        return world.system<engine::UiSystem>().finger_refusal(*b);
    }
    std::string refusal(const engine::Ref<engine::Button>& b) { return refusal(b.get()); }
    /// Presses the button as a finger would; a refused press fails the test with its reason.
    bool press(engine::Button* b) {
        const std::string why = b ? world.system<engine::UiSystem>().finger_click(*b) : "no button";
        EXPECT_EQ(why, "") << "a finger cannot press " << (b ? b->game_object()->name() : "it");
        return why.empty();
    }
    bool press(const engine::Ref<engine::Button>& b) { return press(b.get()); }

    MissionProgression_Script& screen(bool won) { return won ? *ui.complete : *ui.failed; }
    int mission() { return keys::get_int(keys::kMissionId, -100); }
    int active_index() { return world.scenes().active_scene().build_index; }
};

}  // namespace endflow_test
