/*
 * Touches fed to the input system are picked up by on-screen widgets as the world steps, and the
 * widgets write into virtual inputs that the tests read back by button or axis name. A change
 * crosses two frames: the widget reacts in one and the reading shows in the next, so a check made
 * too early sees the old state. Screen positions here equal canvas units, because the fixture's
 * canvas is 1280 x 720.
 */
#include "engine/ui/on_screen_controls.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace engine {
namespace {

class OnScreenTest : public ::testing::Test, public test::UiFixture {
protected:
    VirtualInput& a = in.touch_controls();
    VirtualInput& b = in.screen_buttons();
};

TEST_F(OnScreenTest, ButtonHoldsItsInputButtonWhileTouchedAndClicksItsButton) {
    // The reload button: a Button with click actions and the touch-control button on it.
    Button* btn = make_button("ReloadBtn", {1200, 100}, {80, 80});
    auto osb = btn->game_object()->add_component<OnScreenButton>();
    osb->button_name = "Reload";
    int clicks = 0;
    btn->on_click().add_listener([&] { ++clicks; });

    in.touch_begin(1, {1200, 100});
    w.run_frames(1);  // the UI presses in this frame's input step; the input shows it next frame
    w.run_frames(1);
    EXPECT_TRUE(b.button_down("Reload"));
    w.run_frames(2);
    EXPECT_TRUE(b.button("Reload"));
    in.touch_end(1);
    w.run_frames(2);
    EXPECT_TRUE(b.button_up("Reload"));
    EXPECT_EQ(clicks, 1);

    // A locked button locks its touch-control button too.
    btn->set_interactable(false);
    // The wait of three frames is longer than the two a press needs, so a false reading means
    // refused, not late.
    in.touch_begin(2, {1200, 100});
    w.run_frames(3);
    EXPECT_FALSE(b.button("Reload"));
}

TEST_F(OnScreenTest, ButtonReleasesWhenHiddenUnderTheFinger) {
    GameObject* g = make_rect("JumpBtn", {1100, 100}, {80, 80});
    g->add_component<Image>();
    g->add_component<OnScreenButton>()->button_name = "Jump";
    in.touch_begin(1, {1100, 100});
    w.run_frames(2);
    EXPECT_TRUE(a.button("Jump"));
    g->set_active(false);
    // One frame is enough here, against two after a lifted finger, because the release does not
    // first wait for the UI to handle a touch event.
    w.run_frames(1);
    EXPECT_TRUE(a.button_up("Jump"));
}

TEST_F(OnScreenTest, StickDeflectionIsLimitedAndReturnsToZero) {
    GameObject* g = make_rect("Stick", {200, 200}, {200, 200});  // centre 200,200, half size 100
    auto stick = g->add_component<OnScreenStick>();
    in.touch_begin(3, {250, 200});
    // The finger is 50 px right of the centre, and 50 / 100 of the half size gives 0.5.
    w.run_frames(2);
    EXPECT_FLOAT_EQ(a.axis("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(a.axis("Vertical"), 0.0f);
    in.touch_move(3, {500, 500});  // far outside: length 1 along the diagonal
    w.run_frames(2);
    EXPECT_NEAR(a.axis("Horizontal"), 0.7071f, 1e-4);
    EXPECT_NEAR(a.axis("Vertical"), 0.7071f, 1e-4);
    EXPECT_NEAR(glm::length(stick->deflection()), 1.0f, 1e-5);
    in.touch_end(3);
    w.run_frames(2);
    EXPECT_FLOAT_EQ(a.axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(a.axis("Vertical"), 0.0f);
}

TEST_F(OnScreenTest, LookPadFeedsMovementPerFrameAndHoldsItsButton) {
    GameObject* g = make_rect("LookPad", {900, 400}, {600, 500});
    auto pad = g->add_component<LookPad>();
    pad->held_button = "LookAtT";
    pad->sensitivity = 0.5f;
    in.touch_begin(1, {900, 400});
    w.run_frames(2);
    EXPECT_TRUE(a.button("LookAtT"));
    in.touch_move(1, {920, 390});
    // The move of (20, -10) times the sensitivity 0.5 gives (10, -5).
    w.run_frames(2);
    EXPECT_FLOAT_EQ(a.axis("Mouse X"), 10.0f);
    EXPECT_FLOAT_EQ(a.axis("Mouse Y"), -5.0f);
    w.run_frames(2);  // the finger rests
    EXPECT_FLOAT_EQ(a.axis("Mouse X"), 0.0f);
    in.touch_end(1);
    w.run_frames(2);
    EXPECT_FALSE(a.button("LookAtT"));
}

}  // namespace
}  // namespace engine
