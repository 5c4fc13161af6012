// Look: yaw and pitch from the look pad, limits, focus points, jolts and sensitivity.

#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/player/camerarotate.h"
#include "game/player/playerrotate.h"
#include "player_fixture.h"

using namespace engine;
using player_test::PlayerWorld;

namespace {

// Presses the button as a finger at its centre would: "" when it clicked, else why not.
std::string finger(engine::Button* b) {
    // A button the rig didn't provide comes back as a readable reason, so the test fails with a
    // message instead of following a null pointer.
    return b ? engine::World::current().system<engine::UiSystem>().finger_click(*b) : "no button";
}


// Euler angles read back as 0 to 360; this maps 290 to -70, so limits on either side of zero can
// be compared.
float signed_angle(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

class Look : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        floor();
        // The profile is filled before the rig is built, so the rig starts with the guns owned and
        // one equipped.
        own_all_guns(11);
        r = rig();
        frames(3);
    }
    content::PlayerRig r;
};

TEST_F(Look, PitchStaysWithin70Degrees) {
    for (float input : {100.0f, -100.0f}) {
        axis("Mouse Y", input);
        // Two seconds is 120 frames of strong input, enough to reach the limit, and on the second
        // pass to cross from one limit to the other.
        seconds(2.0f);
        EXPECT_LE(std::fabs(r.pitch->rotationY), 70.0f + 0.02f);
        const float pitch = signed_angle(r.pitch->transform()->local_euler_angles().x);
        EXPECT_NEAR(std::fabs(pitch), 70.0f, 0.5f);
        // Looking up (positive input) pitches about the left axis: the view tilts up.
        EXPECT_EQ(pitch < 0.0f, input > 0.0f);
    }
}

TEST_F(Look, TwistsCycleThroughFocusPointsAndAimBoth) {
    // In each point x is the yaw and y the pitch. Three clicks give 1, 2 and back to 0. FocusI
    // moves with the click, while FocusX catches up in the frames after it.
    r.look->FocusPoints = {Vec3(0, 0, 0), Vec3(90, 10, 0), Vec3(-45, -5, 0)};
    const int expected[] = {1, 2, 0};
    for (int want : expected) {
        ASSERT_EQ(finger(r.twist_button), "");
        EXPECT_EQ(r.look->FocusI, want);
        frames(2);
        EXPECT_EQ(r.look->FocusX, want);
        EXPECT_NEAR(r.pitch->rotationY, r.look->FocusPoints[static_cast<std::size_t>(want)].y, 0.02f)
            << "the pitch follows the point";
    }
    // The yaw takes longer than the pitch to arrive, so it is checked only at the end, against
    // point 0's x of 0.
    frames(60);
    EXPECT_NEAR(r.look->rotationX, 0.0f, 1e-3f);
}

TEST_F(Look, TwistWithoutFocusPointsDoesNothing) {
    r.look->FocusPoints.clear();
    r.look->ChangeFocusPlayer();
    EXPECT_EQ(r.look->FocusI, 0);
}

TEST_F(Look, DorecoilAt60FpsTurnsAboutThreeDegrees) {
    const float before = r.look->rotationX;
    r.look->dorecoil(-10.0f);
    // No frame has run yet: the call itself moves the target yaw by -10 x 20 / 60 = -3.333. The
    // body turns there over the following frames.
    EXPECT_NEAR(r.look->rotationX - before, -10.0f * 20.0f / 60.0f, 1e-3f);
    seconds(2.0f);
    EXPECT_NEAR(signed_angle(r.root->transform()->euler_angles().y), -3.333f, 0.05f);
}

TEST_F(Look, SensitivityFromProfileAndAim) {
    // No key: 0.3 per unit of look input.
    float before = r.look->rotationX;
    axis("Mouse X", 10.0f);
    frames(1);
    EXPECT_NEAR(r.look->rotationX - before, 3.0f, 1e-3f);

    // The stored value replaces the default 0.3 from the next frame. The axis still holds 10, so a
    // frame turns 10 x 0.5 = 5, and later 10 x 2 = 20 while aiming.
    game::profile::set_float(game::profile::kPlayerMoveSpeed, 0.5f);
    before = r.look->rotationX;
    frames(1);
    EXPECT_NEAR(r.look->rotationX - before, 5.0f, 1e-3f);

    hold("Aim");
    frames(1);  // latched this frame
    before = r.look->rotationX;
    frames(1);
    EXPECT_NEAR(r.look->rotationX - before, 20.0f, 1e-3f) << "aiming uses aimSens (2)";
}

TEST_F(Look, WithoutKickbackValuesLookIsPlainInput) {
    r.look->offsetX = 0.0f;
    r.look->maxKickback = 0.0f;
    axis("Mouse X", -4.0f);
    frames(30);
    // The axis keeps its value, so 30 frames add up to -4 x 0.3 x 30 = -36.
    EXPECT_NEAR(r.look->rotationX, -4.0f * 0.3f * 30.0f, 1e-2f);
    EXPECT_FLOAT_EQ(r.look->totalOffsetX, 0.0f);
}

}  // namespace
