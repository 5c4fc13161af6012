// The street level's screen in play, as a finger meets it: the heads-up display and the
// touch controls together, for each control side and on a wide and a tall phone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/controller/controller_scene.h"
#include "content/controller/ui_parts.h"
#include "content/levels/street_level.h"
#include "content/scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/finger.h"

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

namespace {

using test_support::finger;

bool overlaps(const Rect& a, const Rect& b) {
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

// The screen a part belongs to: the player's "HUD", the mission's "MissionHUD" or the
// touch controls; null for anything else (end screens, pause menu, intro).
const char* screen_of(const GameObject* go) {
    for (const engine::Transform* t = go->transform(); t; t = t->parent()) {
        const std::string& n = t->game_object()->name();
        if (n == "HUD" || n == "MissionHUD" || n == "TouchControls") return n.c_str();
    }
    return nullptr;
}

struct Part {
    std::string name;
    bool touch;
    const GameObject* go;
};

// What is drawn and meant to be read or touched: buttons, the stick, shown texts (button
// labels go with their button) and the weapon icon.
std::vector<Part> shown_parts(engine::World& w) {
    std::vector<Part> out;
    for (auto& o : w.objects()) {
        GameObject* go = o.get();
        if (!go->active_in_hierarchy() || !screen_of(go)) continue;
        const bool touch = go->get_component<engine::Button>() || go->get_component<engine::OnScreenButton>() ||
                           go->get_component<engine::OnScreenStick>();
        auto* t = go->get_component<engine::Text>();
        const bool label = go->name().size() > 5 && go->name().ends_with("Label");
        const bool readable = t && !t->text.empty() && !label;
        if (touch || readable || go->name() == "WeaponIcon") out.push_back({go->name(), touch, go});
    }
    return out;
}

class HudLayoutTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    // Mission 6 with its run-in skipped, played until the player is in the street.
    void play(engine::World& w, int control_set) {
        store->set_int("Mission_ID_", 6);
        store->set_int("Player_controlSet", control_set);
        content::register_scenes(w);
        ASSERT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
        w.run_frames(30);
        GameObject* skip = w.find("SkipButton");
        ASSERT_NE(skip, nullptr);
        ASSERT_EQ(finger(*skip->get_component<engine::Button>()), "");
        for (int i = 0; i < 600 && !w.find_with_tag("Player"); ++i) w.run_frames(1);
        ASSERT_NE(w.find_with_tag("Player"), nullptr);
        w.run_frames(60);
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
};

TEST_P(HudLayoutTest, NothingOverlapsAndEveryTargetFitsAFinger) {
    const int set = GetParam();
    engine::World w;
    play(w, set);
    ASSERT_FALSE(HasFailure());

    // One control set shows: the saved side's, in the player's HUD and the mission's.
    const bool right = set == 1;
    for (const char* name : {"ControlSetL", "RageSetL", "ControlSetR", "RageSetR"}) {
        const bool shown = w.find(name) != nullptr;  // finds skip hidden objects
        const bool is_right = std::string(name).ends_with("R");
        EXPECT_EQ(shown, is_right == right) << name;
    }
    for (const char* name : {"HealButton", "RageButton", "GrenadeCount", "HealCount"}) {
        const std::string shown = std::string(name) + (right ? "R" : "L");
        const std::string hidden = std::string(name) + (right ? "L" : "R");
        EXPECT_NE(w.find(shown), nullptr) << shown;
        EXPECT_EQ(w.find(hidden), nullptr) << hidden;
    }

    const std::vector<Part> parts = shown_parts(w);
    for (const char* name : {"KillsText", "WaveText", "ZombiesToKillText", "PauseBTN", "TwistButton", "AmmoText",
                             "ClipSizeText", "WeaponIcon", "HealthText", "Fire1Button", "ThrowGrenadeButton"}) {
        bool found = false;
        for (const Part& p : parts) found = found || p.name == name;
        EXPECT_TRUE(found) << name << " is not shown";
    }

    for (Vec2 screen : {Vec2(1280, 720), Vec2(1920, 1080), Vec2(2400, 1080), Vec2(720, 1280)}) {
        SCOPED_TRACE(testing::Message() << "set " << set << " screen " << screen.x << "x" << screen.y);
        const Vec2 canvas = engine::canvas_size(screen);
        std::vector<Rect> rects;
        for (const Part& p : parts) {
            const Rect r = engine::canvas_rect_of(p.go, screen);
            rects.push_back(r);
            EXPECT_GE(r.min.x, 0.0f) << p.name;
            EXPECT_GE(r.min.y, 0.0f) << p.name;
            EXPECT_LE(r.max().x, canvas.x + 1e-3f) << p.name;
            EXPECT_LE(r.max().y, canvas.y + 1e-3f) << p.name;
            if (p.touch) {
                EXPECT_GE(r.width(), content::ui::kMinTouchTarget) << p.name;
                EXPECT_GE(r.height(), content::ui::kMinTouchTarget) << p.name;
            }
        }
        for (std::size_t a = 0; a < parts.size(); ++a)
            for (std::size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_FALSE(overlaps(rects[a], rects[b])) << parts[a].name << " overlaps " << parts[b].name;
    }
}

INSTANTIATE_TEST_SUITE_P(ControlSides, HudLayoutTest, ::testing::Values(0, 1));

// Intros and the pause menu are not covered by touch buttons: the controls follow the
// player and its heads-up display.
TEST_F(HudLayoutTest, TouchControlsShowOnlyWhileThePlayerIsInPlay) {
    engine::World w;
    store->set_int("Mission_ID_", 6);
    content::register_scenes(w);
    ASSERT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
    w.run_frames(30);
    ASSERT_TRUE(w.scenes().is_loaded(content::kControllerScene));
    GameObject* controls = w.find_object_of_type<engine::OnScreenStick>(true)->transform()->parent()->game_object();
    EXPECT_FALSE(controls->active_self()) << "the run-in is playing";

    ASSERT_EQ(finger(*w.find("SkipButton")->get_component<engine::Button>()), "");
    for (int i = 0; i < 600 && !controls->active_self(); ++i) w.run_frames(1);
    EXPECT_NE(w.find_with_tag("Player"), nullptr);
    EXPECT_TRUE(controls->active_in_hierarchy());

    GameObject* pause = w.find("PauseBTN");
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(finger(*pause->get_component<engine::Button>()), "");
    w.run_frames(2);
    EXPECT_FALSE(controls->active_self()) << "paused";
    ASSERT_EQ(finger(*w.find("PauseResumeBTN")->get_component<engine::Button>()), "");
    w.run_frames(2);
    EXPECT_TRUE(controls->active_self()) << "resumed";
}

}  // namespace
