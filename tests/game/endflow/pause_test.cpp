/*
 * Checks the pause screen inside a mission by pressing its buttons and moving its sliders, then
 * reading the clock, the saved keys and the scene objects they act on. A test enters a mission
 * through the fixture; open() also pauses it and runs one frame, so the menu has started before
 * its controls are touched. Saved keys link the menu and the mission: a key written before the
 * mission is entered decides what appears, and a slider or side button saves its key in the same
 * call, with no frame needed in between.
 */
#include "endflow_fixture.h"

namespace endflow_test {
namespace {

struct PauseTest : EndFlowTest {
    // Null until open() runs. It is read after enter_mission, so it belongs to the mission just
    // entered; a pointer kept from an earlier open() must not be reused.
    PauseSettings_Manger* p = nullptr;
    void open(int m = 4) {
        enter_mission(m, m);
        p = pause.settings;
        press(hud->PauseBTN);
        world.run_frames(1);  // the menu starts on its first showing
    }
};

TEST_F(PauseTest, PauseStopsTheClockAndResumeRestartsIt) {
    open();
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 0.0f);
    EXPECT_TRUE(pause.screen->active_self());
    EXPECT_FALSE(fps->active_self());
    const double t = engine::Time::time();
    world.run_frames(30);
    // Compared for exact equality: at scale 0 none of the 30 frames may add even a tiny step.
    EXPECT_EQ(engine::Time::time(), t);

    press(p->ResumeBTN);
    EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1.0f);
    EXPECT_FALSE(pause.screen->active_self());
    EXPECT_TRUE(fps->active_self());
    EXPECT_TRUE(facade_heard("Game_Pause_Resume"));
    EXPECT_TRUE(second_heard("Game_Pause_Resume"));
    EXPECT_EQ(facade->pause, 1);  // no ad on resume
    world.run_frames(30);
    EXPECT_GT(engine::Time::time(), t);
}

TEST_F(PauseTest, RestartAndHomeRunTheClockAndKeepTheMission) {
    for (bool restart : {true, false}) {
        open(6);
        // Read after open(), which has already entered the mission, so only a scene built by the
        // restart itself raises the count.
        const int before = builds;
        press(restart ? p->RestartBTN : p->HomeBTN);
        settle();
        EXPECT_FLOAT_EQ(engine::Time::time_scale(), 1.0f);
        EXPECT_EQ(mission(), 6);
        EXPECT_EQ(active_index(), restart ? scene_of(6) : kMenuIndex);
        if (restart) {
            EXPECT_EQ(builds, before + 1);
        }
        const char* event = restart ? "Game_Pause_Restart" : "Game_Pause_Home";
        EXPECT_TRUE(facade_heard(event));
        EXPECT_TRUE(second_heard(event));
        EXPECT_EQ(restart ? facade->pauseRestart : facade->pauseHome, 2);
    }
}

TEST_F(PauseTest, FreshSensitivityIsSetAndZeroIsRefused) {
    open();
    EXPECT_FLOAT_EQ(p->SenstivitySlider->value(), 0.35f);
    // The key holds three times the slider's value, so 0.35 is saved as 1.05.
    EXPECT_NEAR(keys::get_float(keys::kPlayerMoveSpeed), 1.05f, 1e-5f);

    p->SenstivitySlider->set_value(0.0f);  // dragged to the end
    // Zero is replaced on the slider as well as in the key, which keeps the two in step: 0.1 on
    // the slider, 0.3 saved.
    EXPECT_FLOAT_EQ(p->SenstivitySlider->value(), 0.1f);
    EXPECT_NEAR(keys::get_float(keys::kPlayerMoveSpeed), 0.3f, 1e-5f);

    p->SenstivitySlider->set_value(0.5f);
    EXPECT_NEAR(keys::get_float(keys::kPlayerMoveSpeed), 1.5f, 1e-5f);
}

TEST_F(PauseTest, SavedSensitivityShowsDividedByThree) {
    // Written before open(), because the menu takes its slider position from the key when it
    // starts. 1.8 / 3 gives 0.6, and showing that must not save a different speed.
    keys::set_float(keys::kPlayerMoveSpeed, 1.8f);
    open();
    EXPECT_NEAR(p->SenstivitySlider->value(), 0.6f, 1e-5f);
    EXPECT_NEAR(keys::get_float(keys::kPlayerMoveSpeed), 1.8f, 1e-5f);
}

TEST_F(PauseTest, VolumeSlidersApplyAndSaveAtOnce) {
    open();
    p->MusicSlider->set_value(0.2f);
    // The fallback of -1 makes a key that was never saved fail here.
    EXPECT_FLOAT_EQ(keys::get_float(keys::kMusic, -1.0f), 0.2f);
    EXPECT_FLOAT_EQ(audio->find_row("Theme")->source->volume, 0.2f);
    p->SoundSlider->set_value(0.4f);
    EXPECT_FLOAT_EQ(keys::get_float(keys::kSounds, -1.0f), 0.4f);
}

TEST_F(PauseTest, ControlSideAtMissionStartAndFromTheButtons) {
    struct Case {
        int stored;
        bool touched;  // the sets follow the key
        bool right;
    };
    // 0 shows the left set, 1 the right one, and 2 matches neither side, so both sets stay as
    // built.
    for (const Case& c : {Case{0, true, false}, Case{1, true, true}, Case{2, false, false}}) {
        keys::set_int(keys::kPlayerControlSet, c.stored);
        enter_mission(4, 4);  // the heads-up canvas applies the side before any pause
        PauseSettings_Manger* s = pause.settings;
        EXPECT_FALSE(pause.screen->active_self());
        if (c.touched) {
            EXPECT_EQ(right_set->active_self(), c.right) << c.stored;
            EXPECT_EQ(left_set->active_self(), !c.right) << c.stored;
            // The chosen side shows its tick and its button is switched off. With 1 stored, the
            // right tick is on and only the left button can be pressed.
            EXPECT_EQ(s->RighScreenSettTick->active_self(), c.right);
            EXPECT_EQ(s->LeftScreenSetTick->active_self(), !c.right);
            EXPECT_EQ(s->RightScreenSetBTN->interactable(), !c.right);
            EXPECT_EQ(s->LeftScreenSetBTN->interactable(), c.right);
        } else {
            EXPECT_TRUE(right_set->active_self());  // as the scene built them
            EXPECT_TRUE(left_set->active_self());
        }
        // Applying the side must not rewrite the key; even the unmatched 2 stays.
        EXPECT_EQ(keys::get_int(keys::kPlayerControlSet, -1), c.stored);
    }

    keys::set_int(keys::kPlayerControlSet, 0);
    open();
    press(p->RightScreenSetBTN);
    EXPECT_EQ(keys::get_int(keys::kPlayerControlSet), 1);
    EXPECT_TRUE(right_set->active_self());
    EXPECT_FALSE(left_set->active_self());
    // The touch controls are part of the sets: the stick moves to the right.
    auto* pad = controller->get_component<content::ControlsFollowPlayer>();
    EXPECT_TRUE(pad->right_set->active_self());
    EXPECT_FALSE(pad->left_set->active_self());
    world.run_frames(1);
    // 640 is half of the 1280 wide canvas, so the stick's centre has to lie in the right half.
    EXPECT_GT(pad->stick->canvas_rect(engine::Vec2(1280, 720)).center().x, 640.0f);
    EXPECT_FALSE(p->RightScreenSetBTN->interactable());
    press(p->LeftScreenSetBTN);
    EXPECT_EQ(keys::get_int(keys::kPlayerControlSet), 0);
    EXPECT_FALSE(right_set->active_self());

    // A button that belongs to neither side is logged and changes nothing: the key keeps the 0
    // saved by the left button just before.
    p->SetControlSide(p->ResumeBTN.get());
    EXPECT_TRUE(log.contains("Settings Manger is not setting Side Set Control"));
    EXPECT_EQ(keys::get_int(keys::kPlayerControlSet), 0);
}

TEST_F(PauseTest, UsedRageButtonsStayHiddenAcrossSideSwitches) {
    open();
    rage->HasRaged = true;
    rage_left->set_active(false);
    rage_right->set_active(false);
    // Both sides are chosen in turn, so each set is shown once while HasRaged is true, and neither
    // switch may bring a rage button back.
    press(p->RightScreenSetBTN);
    press(p->LeftScreenSetBTN);
    EXPECT_FALSE(rage_left->active_self());
    EXPECT_FALSE(rage_right->active_self());

    // Unused, they come and go with their sets (only the sets' own flags change).
    rage->HasRaged = false;
    rage_left->set_active(true);
    press(p->RightScreenSetBTN);
    EXPECT_TRUE(rage_left->active_self());
}

}  // namespace
}  // namespace endflow_test
