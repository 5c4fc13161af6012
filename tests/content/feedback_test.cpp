// Rumble in the shipped mission: a zombie's blow and a grenade's blast are felt, a blast
// fainter the farther it is, and the pause menu's vibration switch (pressed as a finger
// would) turns both off and is kept in the profile. A recording motor stands in for SDL.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/levels/street_level.h"
#include "content/mission_ui/mission_ui.h"
#include "content/scenes.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/devices/haptics.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/common/feedback.h"
#include "game/common/profile_keys.h"
#include "game/player/playercontroller.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"

using engine::Vec3;

namespace {

// One request to the motor, kept as it was asked for.
struct Buzz {
    float strength;
    int ms;
};
class Motor final : public engine::RumbleMotor {
  public:
    std::vector<Buzz> buzzes;
    // Answers true, as a motor that played the buzz would, and keeps the calls in order, so
    // buzzes[0] is the first since the last clear.
    bool rumble(float s, int ms) override {
        buzzes.push_back({s, ms});
        return true;
    }
};

class Feedback : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
        // Only a pointer is handed over. The motor is a fixture member and is uninstalled in
        // TearDown, before the fixture is destroyed.
        engine::Haptics::install(&motor);
    }
    void TearDown() override {
        engine::Haptics::install(nullptr);
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }
    // Loads the street level with no zombies about, so that a buzz can come only from what a test
    // does. The spawner is put off by a million seconds, those already made are destroyed, and 360
    // frames let the run-in finish.
    playercontroller* enter(engine::World& w) {
        store->set_int("Mission_ID_", 5);
        content::register_scenes(w);
        EXPECT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
        w.run_frames(3);
        if (auto* sp = w.find_object_of_type<Zombie_Spawner>(true)) {
            sp->StartSpwaneDelay = 1e6f;
            sp->OffsetZombies = 0;
        }
        for (auto* z : w.find_objects_of_type<Enmy_Stats_Script>(true)) w.destroy(z->game_object());
        w.run_frames(6 * 60);
        return w.find_object_of_type<playercontroller>();
    }
    static Vec3 ahead(playercontroller* pc, float m) {
        Vec3 f = pc->transform()->forward();
        // Flattened before normalizing, so the point is a full m metres away at the player's own
        // height however far the view tilts.
        f.y = 0.0f;
        return pc->transform()->position() + engine::math::normalized(f) * m;
    }
    // Frames until the motor buzzes (or the time runs out).
    bool felt_within(engine::World& w, float seconds) {
        // Cleared first, so an earlier buzz cannot count. The loop steps one frame at a time and
        // stops at the first buzz; 10 seconds is at most 600 frames.
        motor.buzzes.clear();
        for (int f = 0; f < static_cast<int>(seconds * 60) && motor.buzzes.empty(); ++f) w.run_frames(1);
        return !motor.buzzes.empty();
    }
    // Null both when no object has the name and when the object has no Button.
    static engine::Button* button(engine::World& w, const char* name) {
        engine::GameObject* g = w.find(name);
        return g ? g->get_component<engine::Button>() : nullptr;
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    Motor motor;
};

}  // namespace

TEST_F(Feedback, AZombiesBlowIsFeltUntilVibrationIsSwitchedOffInThePauseMenu) {
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(game::feedback::haptics_on()) << "on for a new player";
    engine::GameObject* z = w.instantiate(content::homeless_zombie(), ahead(pc, 4.0f), engine::math::identity());
    // Plenty of health keeps the zombie alive to the end, where the silence must come from the
    // switch and not from its death.
    z->get_component<Enmy_Stats_Script>()->Health = 5000.0f;
    const float before = pc->hitpoints;
    // Stops the test on failure, because buzzes[0] is read below.
    ASSERT_TRUE(felt_within(w, 10.0f)) << "the blow was not felt";
    EXPECT_LT(pc->hitpoints, before) << "felt because it hurt";
    EXPECT_GT(motor.buzzes[0].strength, 0.0f);

    // Pause, switch vibration off, resume: all with the finger.
    auto& ui = w.system<engine::UiSystem>();
    engine::Button* pause = button(w, content::mission_ui::kPauseButton);
    ASSERT_NE(pause, nullptr);
    ASSERT_EQ(ui.finger_click(*pause), "");
    // Gives the menu frames to open before its vibration button is looked up.
    w.run_frames(2);
    engine::Button* vib = button(w, "PauseVibrationBTN");
    ASSERT_NE(vib, nullptr);
    ASSERT_EQ(ui.finger_click(*vib), "");
    w.run_frames(1);
    // The fallback is 1, so a key that was never written reads as on and fails; only a stored 0
    // passes.
    EXPECT_EQ(store->get_int(std::string(game::profile::kHaptics), 1), 0) << "kept in the profile";
    auto* label = w.find("PauseVibrationBTNLabel")->get_component<engine::Text>();
    EXPECT_EQ(label->text, "Off");
    // Play has to resume before the last wait. In a paused game no blow would land, and the
    // silence would prove nothing.
    ASSERT_EQ(ui.finger_click(*button(w, content::mission_ui::kPauseResume)), "");
    w.run_frames(2);
    EXPECT_FALSE(felt_within(w, 8.0f)) << "switched off, blows are not felt";
}

TEST_F(Feedback, AGrenadeBlastIsFeltFainterFartherAway) {
    // Set before entering, so that the player has grenades to throw when the level loads.
    store->set_int(std::string(game::profile::kPlayerGernades), 3);
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    engine::input().press("ThrowGrenade");
    engine::input().release("ThrowGrenade");
    ASSERT_TRUE(felt_within(w, 4.0f)) << "the blast was not felt";
    const float thrown = motor.buzzes[0].strength;
    EXPECT_GT(thrown, 0.3f);
    // The same blast rule, near and far from the camera.
    motor.buzzes.clear();
    const Vec3 eye = pc->transform()->position();
    // These call the rule directly with no frames run in between, so distance is the only thing
    // that differs between the three.
    game::feedback::explosion(eye + Vec3(2, 0, 0), eye);
    game::feedback::explosion(eye + Vec3(20, 0, 0), eye);
    game::feedback::explosion(eye + Vec3(40, 0, 0), eye);
    // The blasts at 2 m and 20 m buzz and the one at 40 m does not, so index 0 below is the near
    // one and index 1 the far one.
    ASSERT_EQ(motor.buzzes.size(), 2u) << "nothing past reach";
    EXPECT_GT(motor.buzzes[0].strength, motor.buzzes[1].strength);
    EXPECT_GT(motor.buzzes[0].ms, motor.buzzes[1].ms);
}
