/*
 * Feeds presses, axis values, keys, touches and pointer moves into the input system and checks
 * what the following frames show. What is fed waits until a world frame latches it, so a test
 * feeds first, runs a frame and only then reads. Button and touch changes come out in the order
 * they were fed, press and release in separate frames, so even a tap between two frames is seen.
 * Buttons and axes are spread over two virtual inputs, and the system finds the one that owns a
 * name.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// The three readings of one button in one frame, compared as a whole, so a stray edge fails a test
// just as a wrong held state does.
struct Edges {
    bool held, down, up;
    bool operator==(const Edges&) const = default;
};
// Googletest finds this by the type of its argument and prints readable states on a failure;
// without it the raw bytes would appear.
std::ostream& operator<<(std::ostream& os, const Edges& e) {
    return os << "{held " << e.held << ", down " << e.down << ", up " << e.up << "}";
}

// The world comes first because the references below point into it. The tests rely on how the
// names are split: "Jump", "Crouch", "Run1", "Aim" and "Fire1" are in the touch controls,
// "Reload", "ThrowGrenade" and "Melee" in the screen buttons.
class InputTest : public ::testing::Test {
protected:
    World w;
    InputSystem& in = w.system<InputSystem>();
    VirtualInput& a = in.touch_controls();
    VirtualInput& b = in.screen_buttons();

    Edges edges(VirtualInput& v, const char* n) { return {v.button(n), v.button_down(n), v.button_up(n)}; }
};

TEST_F(InputTest, PressAndReleaseShowOnFollowingFrames) {
    a.press("Jump");
    EXPECT_EQ(edges(a, "Jump"), (Edges{false, false, false})) << "nothing shows before the frame latches";
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Jump"), (Edges{true, true, false}));
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Jump"), (Edges{true, false, false}));
    a.release("Jump");
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Jump"), (Edges{false, false, true}));
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Jump"), (Edges{false, false, false}));
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesAreBothSeen) {
    a.press("Crouch");
    a.release("Crouch");
    a.press("Crouch");
    a.release("Crouch");
    // One change per frame, in the order fed: two taps take four frames.
    const Edges want[] = {{true, true, false}, {false, false, true}, {true, true, false}, {false, false, true},
                          {false, false, false}};
    // The fifth state proves the queue is empty: four changes were fed, and nothing may be left
    // over.
    for (const Edges& e : want) {
        w.run_frames(1);
        EXPECT_EQ(edges(a, "Crouch"), e) << "frame " << w.clock().frame_count();
    }
}

TEST_F(InputTest, RepeatedPressesWhileHeldAreOneEdge) {
    a.press("Run1");
    a.press("Run1");
    w.run_frames(1);
    // Fed while the button is already latched as held, unlike the two before it, which come in one
    // batch; neither may raise a second edge.
    a.press("Run1");
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Run1"), (Edges{true, false, false}));
}

TEST_F(InputTest, CodeCanPutAnOnScreenButtonInItsStates) {
    // The tutorial presses the reload button for a while, and releases the grenade button
    // it never pressed: that release must still be seen once.
    b.set_button_state("Reload", true);
    // The down edge belongs to the first of these frames, so by the third only held is left.
    w.run_frames(3);
    EXPECT_EQ(edges(b, "Reload"), (Edges{true, false, false}));
    b.set_button_state("Reload", false);
    w.run_frames(1);
    EXPECT_EQ(edges(b, "Reload"), (Edges{false, false, true}));

    b.set_button_state("ThrowGrenade", false);
    // Asked for twice, yet one up edge is all that shows: the next frame reads no edge.
    b.set_button_state("ThrowGrenade", false);
    w.run_frames(1);
    EXPECT_EQ(edges(b, "ThrowGrenade"), (Edges{false, false, true}));
    w.run_frames(1);
    EXPECT_EQ(edges(b, "ThrowGrenade"), (Edges{false, false, false}));
}

TEST_F(InputTest, AxisCountsAsHeldAboveThreshold) {
    struct Case {
        float v;
        bool held;
    } cases[] = {{0.0f, false}, {0.1f, false}, {0.11f, true}, {1.0f, true}, {-1.0f, false}};
    // The limit is strict and signed: 0.1 is not held, 0.11 is, and -1 is not, although its size
    // is well over the limit. The axis itself still reads back unchanged.
    for (auto c : cases) {
        a.set_axis("Aim", c.v);
        w.run_frames(1);
        EXPECT_FLOAT_EQ(a.axis("Aim"), c.v);
        EXPECT_EQ(a.button("Aim"), c.held) << c.v;
    }
}

TEST_F(InputTest, NameThatIsAxisAndButtonIsHeldWhenEitherIs) {
    a.set_axis("Fire1", 0.5f);
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Fire1"), (Edges{true, true, false}));
    a.press("Fire1");
    // The button takes over from the axis within one frame, so the combined state never drops and
    // no edge appears.
    a.set_axis("Fire1", 0.0f);
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Fire1"), (Edges{true, false, false})) << "held throughout: no new edge";
    a.release("Fire1");
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Fire1"), (Edges{false, false, true}));
}

TEST_F(InputTest, AxisKeepsItsValueUntilFedAgain) {
    a.set_axis("Mouse X", 3.5f);
    a.set_axis("Mouse X", -2.0f);  // the last value fed wins
    // Nothing is fed in these frames; an axis is a level, not an event, and so is not reset
    // between them.
    w.run_frames(3);
    EXPECT_FLOAT_EQ(a.axis("Mouse X"), -2.0f);
    EXPECT_FLOAT_EQ(a.axis("Horizontal"), 0.0f);
}

TEST_F(InputTest, UnknownNamesReadAsZeroAndWarnOncePerName) {
    log::Capture cap;
    w.run_frames(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(a.button("Reload")) << "Reload belongs to the other input";
        EXPECT_FLOAT_EQ(a.axis("Run1"), 0.0f) << "Run1 is a button, not an axis";
        EXPECT_FALSE(b.button_down("Fire1"));
        EXPECT_FALSE(a.press("Nope"));
    }
    // Four different lookups fail in each of three rounds, twelve calls in all, but each name is
    // reported once per input.
    EXPECT_EQ(cap.count(log::Level::Warning), 4);
    EXPECT_TRUE(cap.contains("\"Reload\""));
    EXPECT_TRUE(cap.contains("\"Nope\""));
}

TEST_F(InputTest, SystemLevelPressFindsTheInputThatHasTheName) {
    EXPECT_TRUE(in.press("Melee"));
    // "LookAtT" is found in the touch controls and "Melee" in the screen buttons, so the caller
    // need not know which input to press.
    EXPECT_TRUE(in.press("LookAtT"));
    w.run_frames(1);
    EXPECT_TRUE(b.button_down("Melee"));
    EXPECT_TRUE(a.button("LookAtT"));
    // The name exists, but a null result is right here, as a caller would go on to use it as a
    // button.
    EXPECT_EQ(in.input_with_button("Horizontal"), nullptr) << "an axis only is not a button";
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverything) {
    a.press("Jump");
    a.set_axis("Vertical", 1.0f);
    in.key_press("Escape");
    w.run_frames(1);
    // The letting go passes through the next frame like any other change, so readers still get
    // their up edges instead of a button that silently vanishes.
    in.release_all();
    w.run_frames(1);
    EXPECT_EQ(edges(a, "Jump"), (Edges{false, false, true}));
    EXPECT_FLOAT_EQ(a.axis("Vertical"), 0.0f);
    EXPECT_TRUE(in.key_up("Escape"));
}

TEST_F(InputTest, KeysHaveTheSameEdges) {
    // Both changes come before any frame, so as with buttons the press shows in the first frame
    // and the release in the second.
    in.key_press("F12");
    in.key_release("F12");
    w.run_frames(1);
    EXPECT_TRUE(in.key_down("F12"));
    EXPECT_TRUE(in.key("F12"));
    w.run_frames(1);
    EXPECT_TRUE(in.key_up("F12"));
    EXPECT_FALSE(in.key("Escape"));
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    in.touch_begin(3, {100, 200});
    in.touch_move(3, {110, 200});  // moved before the first frame saw it
    w.run_frames(1);
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, Vec2(100, 200)) << "Began shows where the finger went down";
    EXPECT_EQ(in.touch(0).delta, Vec2(0, 0));
    // The early move was kept back for this frame: from (100, 200) to (110, 200) makes a delta of
    // (10, 0).
    w.run_frames(1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).delta, Vec2(10, 0));
    w.run_frames(1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.touch(0).delta, Vec2(0, 0));
    // A move and an end in one batch share a frame: the phase is Ended, and the delta still
    // carries the last move, 190 - 200 = -10.
    in.touch_move(3, {110, 190});
    in.touch_end(3);
    w.run_frames(1);
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(0).delta, Vec2(0, -10));
    // The ended touch was listed for one frame and is now removed.
    w.run_frames(1);
    EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(InputTest, QuickTapAndSameFingerAgain) {
    in.touch_begin(1, {5, 5});
    in.touch_end(1);
    in.touch_begin(1, {50, 50});  // the same finger id lands again before any frame
    const TouchPhase want[] = {TouchPhase::Began, TouchPhase::Ended, TouchPhase::Began};
    // Two touches under one id take three frames. The second Began waits until the first touch has
    // shown its Ended, so the two never merge or appear together.
    for (auto p : want) {
        w.run_frames(1);
        ASSERT_EQ(in.touch_count(), 1);
        EXPECT_EQ(in.touch(0).phase, p);
    }
    EXPECT_EQ(in.touch(0).position, Vec2(50, 50));
}

TEST_F(InputTest, TwoFingersAndCancel) {
    in.touch_begin(0, {0, 0});
    in.touch_begin(1, {10, 10});
    w.run_frames(1);
    EXPECT_EQ(in.touch_count(), 2);
    in.touch_cancel(1);
    w.run_frames(1);
    // Looked up by finger id, since a position in the list need not stay with a finger once others
    // leave.
    ASSERT_NE(in.find_touch(1), nullptr);
    EXPECT_EQ(in.find_touch(1)->phase, TouchPhase::Cancelled);
    EXPECT_EQ(in.find_touch(0)->phase, TouchPhase::Stationary);
    w.run_frames(1);
    EXPECT_EQ(in.touch_count(), 1);
}

TEST_F(InputTest, FirstFingerDrivesThePointer) {
    in.touch_begin(7, {30, 40});
    in.touch_begin(8, {300, 400});  // a second finger does not
    w.run_frames(1);
    EXPECT_TRUE(in.pointer_pressed(0));
    EXPECT_TRUE(in.pointer_from_touch());
    EXPECT_EQ(in.pointer_position(), Vec2(30, 40));
    // Moves only the finger that landed first; the delta below is 35 - 30 = 5.
    in.touch_move(7, {35, 40});
    w.run_frames(1);
    EXPECT_TRUE(in.pointer_held(0));
    EXPECT_EQ(in.pointer_delta(), Vec2(5, 0));
    in.touch_end(7);
    w.run_frames(1);
    EXPECT_TRUE(in.pointer_released(0));
}

TEST_F(InputTest, PointerPressShowsWhereItHappened) {
    in.pointer_move({10, 10});
    // The frame that shows a press reports the place of the press, (20, 20), even though the
    // pointer has moved on. Reported at (90, 90), a click could land on the wrong control; that
    // move shows one frame later.
    in.pointer_press(0, {20, 20});
    in.pointer_move({90, 90});
    w.run_frames(1);
    EXPECT_TRUE(in.pointer_pressed(0));
    EXPECT_EQ(in.pointer_position(), Vec2(20, 20));
    w.run_frames(1);
    EXPECT_EQ(in.pointer_position(), Vec2(90, 90));
    EXPECT_FALSE(in.pointer_held(1));
    EXPECT_FALSE(in.pointer_pressed(5)) << "out of range reads false";
}

TEST_F(InputTest, ScrollCountsForOneFrame) {
    in.add_scroll({0, 1});
    // Scroll steps add up within a frame, 1 + 2 = 3, and the sum is cleared when the next one
    // starts.
    in.add_scroll({0, 2});
    w.run_frames(1);
    EXPECT_EQ(in.scroll(), Vec2(0, 3));
    w.run_frames(1);
    EXPECT_EQ(in.scroll(), Vec2(0, 0));
}

TEST_F(InputTest, BehaviourSeesEdgeInItsUpdate) {
    // A behaviour's update in the frame after the feed sees the press exactly once.
    struct Counter : Behaviour {
        int downs = 0;
        // Adds the bool as 0 or 1, so downs counts the updates in which the edge was visible.
        void update() override { downs += input().touch_controls().button_down("Jump"); }
    };
    auto* c = GameObject::create("c")->add_component<Counter>();
    in.press("Jump");
    in.release("Jump");
    // The press takes the first frame and the release the second; the other three would reveal an
    // edge that repeats.
    w.run_frames(5);
    EXPECT_EQ(c->downs, 1);
}


// Hold or toggle: the same finger (press, hold two frames, release, wait) read in each mode.
// Toggle switches on at the first press and off at the next, and drops the axis that
// devices feed beside the button; HoldByTaps gives the release a press edge of its own.
TEST_F(InputTest, PressModesHoldToggleAndHoldByTaps) {
    auto& tc = in.touch_controls();
    struct Case {
        const char* what;
        const char* button;
        PressMode mode;
        const char* held;   // per frame: '1' held
        const char* downs;  // per frame: '1' pressed this frame
    };
    // Frames: press | - | release | - | press | release | - | -
    const Case cases[] = {
        {"hold", "Aim", PressMode::Hold, "11001000", "10001000"},
        {"toggle", "Aim", PressMode::Toggle, "11110000", "10000000"},
        // Each release is a tap: the game's crouch flips back when the finger lets go.
        {"hold by taps", "Crouch", PressMode::HoldByTaps, "11010101", "10010101"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tc.set_press_mode(c.button, c.mode));
        // Clears what the case before left behind, and the three frames let queued changes run
        // out, so each case starts at rest.
        tc.release_all();
        w.run_frames(3);
        std::string held, downs;
        const int feed[8] = {1, 0, -1, 0, 1, -1, 0, 0};  // 1 press, -1 release (with the axis, if any)
        // With taps, a release comes out as up, down, up, one change per frame. The release in
        // frame 2 shows as up, frame 3 is the tap's press and frame 4 its release. The press fed
        // in frame 4 therefore shows only in frame 5, the release after it in frame 6 and its tap
        // in frame 7.
        for (int f : feed) {
            if (f == 1) tc.press(c.button);
            if (f == -1) tc.release(c.button);
            // Feeds the axis as a device would, when the name has one. In toggle mode it must be
            // ignored: the second press sets it to 1 in frame 4, just when the button has to
            // switch off.
            if (f != 0 && tc.has_axis(c.button)) tc.set_axis(c.button, f == 1 ? 1.0f : 0.0f);
            w.run_frames(1);
            held += tc.button(c.button) ? '1' : '0';
            downs += tc.button_down(c.button) ? '1' : '0';
        }
        EXPECT_EQ(held, c.held) << c.what;
        EXPECT_EQ(downs, c.downs) << c.what;
        EXPECT_EQ(tc.press_mode(c.button), c.mode) << c.what;
    }
    // Leaving toggle mode while switched on lets the button go.
    tc.set_press_mode("Aim", PressMode::Toggle);
    // This one press switches the button on, and no release is fed, so only the change of mode can
    // let it go.
    tc.press("Aim");
    w.run_frames(1);
    tc.set_press_mode("Aim", PressMode::Hold);
    w.run_frames(1);
    EXPECT_FALSE(tc.button("Aim"));
    // A name the input does not have is refused with false.
    EXPECT_FALSE(tc.set_press_mode("Nope", PressMode::Toggle));
}

}  // namespace
}  // namespace engine
