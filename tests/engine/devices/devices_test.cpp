// SDL events, built by hand, reach the virtual axes and buttons as docs/controls.md says.

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/devices/devices.h"
#include "engine/input/input.h"
#include "engine/window/sdl_events_internal.h"

using namespace engine;

namespace {

// Feeds hand-built SDL events to the sink of Devices and reads the result from the input system. A
// test sends its events, calls frame() to make them take effect, then checks buttons and axes. The
// world is declared first because dev and in are both made from it.
class DevicesTest : public ::testing::Test {
protected:
    World w;
    Devices dev{w, nullptr};
    InputSystem& in = w.system<InputSystem>();

    // Goes straight to the sink, past SDL's own event queue, so a test decides exactly which
    // events arrive and in what order.
    void send(const SDL_Event& e) { dev.sink()->on_sdl_event(e); }
    void key(SDL_Keycode k, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        send(e);
    }
    // The default position serves the captured cases, where only the button matters.
    void mouse_button(Uint8 b, bool down, int x = 100, int y = 100) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = b;
        e.button.x = x;
        e.button.y = y;
        send(e);
    }
    void motion(int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        send(e);
    }
    // Takes SDL's raw range: a stick runs to 32767 at full deflection, a trigger from 0 upwards.
    void pad_axis(Uint8 axis, Sint16 v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = axis;
        e.caxis.value = v;
        send(e);
    }
    // Closes the batch of events before the world runs, so whatever was sent since the last call
    // shows in one and the same frame.
    void frame() {
        dev.end_events();
        w.run_frames(1);
    }
    // Asks the system which virtual input owns the name, so a test need not know the side; a name
    // that nobody owns reads as not held.
    bool held(const char* name) {
        VirtualInput* vi = in.input_with_button(name);
        return vi && vi->button(name);
    }
    // Reads the touch controls only, which is where the axes used here live.
    float axis(const char* name) { return in.touch_controls().axis(name); }
};

}  // namespace

TEST_F(DevicesTest, KeysDriveTheMappedButtonsAndAxes) {
    struct Case {
        SDL_Keycode key;
        const char* button;
    };
    // V and F share "Melee", so the loop must let each key go before the next: with V still down,
    // F would bring no new press edge.
    const Case buttons[] = {{SDLK_LSHIFT, "Run1"}, {SDLK_c, "Crouch"},        {SDLK_SPACE, "Jump"},
                            {SDLK_r, "Reload"},    {SDLK_g, "ThrowGrenade"}, {SDLK_v, "Melee"},
                            {SDLK_f, "Melee"}};
    for (const Case& c : buttons) {
        key(c.key, true);
        frame();
        EXPECT_TRUE(held(c.button)) << c.button;
        // button_down is the edge and holds in this first frame only, so it is read before another
        // frame runs.
        EXPECT_TRUE(in.input_with_button(c.button)->button_down(c.button)) << c.button;
        key(c.key, false);
        frame();
        EXPECT_FALSE(held(c.button)) << c.button;
    }

    struct AxisCase {
        SDL_Keycode key;
        const char* axis;
        float value;
    };
    const AxisCase axes[] = {{SDLK_w, "Vertical", 1},    {SDLK_UP, "Vertical", 1},     {SDLK_s, "Vertical", -1},
                             {SDLK_DOWN, "Vertical", -1}, {SDLK_d, "Horizontal", 1},   {SDLK_RIGHT, "Horizontal", 1},
                             {SDLK_a, "Horizontal", -1},  {SDLK_LEFT, "Horizontal", -1}};
    for (const AxisCase& c : axes) {
        key(c.key, true);
        frame();
        EXPECT_FLOAT_EQ(axis(c.axis), c.value) << c.axis;
        key(c.key, false);
        frame();
        EXPECT_FLOAT_EQ(axis(c.axis), 0.0f) << c.axis;
    }
    // Opposite keys cancel; letting one go leaves the other.
    key(SDLK_w, true);
    key(SDLK_s, true);
    frame();
    EXPECT_FLOAT_EQ(axis("Vertical"), 0.0f);
    key(SDLK_w, false);
    frame();
    EXPECT_FLOAT_EQ(axis("Vertical"), -1.0f);
}

TEST_F(DevicesTest, EscapeIsARawKeyAndFunctionKeysCallTheApp) {
    int full = 0, shots = 0;
    dev.on_fullscreen = [&] { ++full; };
    dev.on_screenshot = [&] { ++shots; };
    key(SDLK_ESCAPE, true);
    frame();
    EXPECT_TRUE(in.key_down("Escape"));
    key(SDLK_ESCAPE, false);
    key(SDLK_F11, true);
    key(SDLK_F11, false);
    key(SDLK_F12, true);
    frame();
    // F11 went down and up within one frame and must still call the app exactly once; its release
    // calls nothing.
    EXPECT_EQ(full, 1);
    EXPECT_EQ(shots, 1);
    // Auto-repeat of a held key is not a second press.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F12;
    // F12 was not released above, so this is the repeat that SDL sends for a key still held.
    e.key.repeat = 1;
    send(e);
    EXPECT_EQ(shots, 1);
}

TEST_F(DevicesTest, CapturedMouseLooksFiresAndAimsUncapturedItPoints) {
    // Uncaptured: the pointer, with y flipped to bottom-left origin.
    motion(200, 100, 5, 5);
    mouse_button(SDL_BUTTON_LEFT, true, 200, 100);
    frame();
    // SDL counts y down from the top; on a screen 720 high, 100 from the top is 620 from the
    // bottom.
    EXPECT_EQ(in.pointer_position(), Vec2(200, 720 - 100));
    EXPECT_TRUE(in.pointer_held(0));
    // An uncaptured click belongs to the pointer, so pressing a menu button does not fire as well.
    EXPECT_FALSE(held("Fire1"));
    EXPECT_FLOAT_EQ(axis("Mouse X"), 0.0f);
    // Let go before the capture starts, so the press sent later is a fresh one.
    mouse_button(SDL_BUTTON_LEFT, false, 200, 100);

    key(SDLK_TAB, true);  // capture
    key(SDLK_TAB, false);
    // Checked with no frame in between: the capture begins while the Tab event is being handled,
    // so the motion sent next already counts as looking.
    EXPECT_TRUE(dev.captured());
    // Relative motion adds up over the frame: 8 + 2 = 10 across and -4 + 0 = -4 down, which is
    // turned over to 4 because SDL's y grows downwards.
    motion(0, 0, 8, -4);
    motion(0, 0, 2, 0);
    mouse_button(SDL_BUTTON_LEFT, true);
    mouse_button(SDL_BUTTON_RIGHT, true);
    frame();
    EXPECT_FLOAT_EQ(axis("Mouse X"), 10 * dev.mouse_sensitivity);
    EXPECT_FLOAT_EQ(axis("Mouse Y"), 4 * dev.mouse_sensitivity) << "moving the mouse up looks up";
    EXPECT_TRUE(held("Fire1"));
    // "Fire1" is both a button and an axis, and the mouse button has to drive the two together.
    EXPECT_FLOAT_EQ(axis("Fire1"), 1.0f);
    EXPECT_TRUE(held("Aim"));
    frame();
    EXPECT_FLOAT_EQ(axis("Mouse X"), 0.0f) << "no motion this frame, no look";

    key(SDLK_ESCAPE, true);  // releases the capture and whatever the mouse held
    frame();
    EXPECT_FALSE(dev.captured());
    // No button release was sent, so these drops come from losing the capture; otherwise the
    // weapon would go on firing behind a menu.
    EXPECT_FALSE(held("Fire1"));
    EXPECT_FALSE(held("Aim"));
}

TEST_F(DevicesTest, LookAxesSetByAScriptHoldUntilADeviceLooks) {
    in.touch_controls().set_axis("Mouse X", 0.7f);
    in.touch_controls().set_axis("Mouse Y", -0.2f);
    // Several frames without device input, since writing a 0 in each idle frame would wipe out
    // what the script set.
    for (int k = 0; k < 3; ++k) frame();
    EXPECT_FLOAT_EQ(axis("Mouse X"), 0.7f) << "no device looked: the script's value stays";
    EXPECT_FLOAT_EQ(axis("Mouse Y"), -0.2f);

    key(SDLK_TAB, true);
    key(SDLK_TAB, false);
    motion(0, 0, 4, 0);
    frame();
    EXPECT_FLOAT_EQ(axis("Mouse X"), 4 * dev.mouse_sensitivity) << "the mouse takes over";
    frame();
    EXPECT_FLOAT_EQ(axis("Mouse X"), 0.0f) << "and lets go with a 0 when it stops";
    // The mouse moved only sideways, yet the script's -0.2 is gone as well: a device that looks
    // takes over both axes.
    EXPECT_FLOAT_EQ(axis("Mouse Y"), 0.0f);
    // The closing 0 is written once, not in every idle frame, so a script can set the axis again
    // after the mouse has stopped.
    in.touch_controls().set_axis("Mouse X", 0.5f);
    frame();
    EXPECT_FLOAT_EQ(axis("Mouse X"), 0.5f);
}

TEST_F(DevicesTest, ControllerSticksTriggersAndButtons) {
    pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // SDL gives stick up as negative y, so the sign is turned and full deflection reads as +1.
    pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // stick up walks forward
    pad_axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    send(b);
    frame();
    EXPECT_NEAR(axis("Horizontal"), 1.0f, 1e-4f);
    EXPECT_NEAR(axis("Vertical"), 1.0f, 1e-4f);
    // At full deflection the look axis equals stick_look_speed; a smaller deflection would give
    // less.
    EXPECT_NEAR(axis("Mouse X"), dev.stick_look_speed, 1e-4f);
    EXPECT_TRUE(held("Fire1"));
    EXPECT_TRUE(held("Jump"));
    // Inside the dead zone the stick rests.
    pad_axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
    // 3000 and 2000 out of 32767 are about 9% and 6%, small enough to count as a stick at rest and
    // read as exactly 0.
    pad_axis(SDL_CONTROLLER_AXIS_LEFTY, -2000);
    pad_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    frame();
    EXPECT_FLOAT_EQ(axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(axis("Vertical"), 0.0f);
    EXPECT_FALSE(held("Fire1"));
}

// The devices only name their controls: a rebinding moves what each drives, and while the
// settings listen an uncaptured click is heard too (and a key drives nothing).
TEST_F(DevicesTest, RebindingsReachTheDevicesAndListeningHearsAClick) {
    // "Pad Y" belongs to "ThrowGrenade" by default, so the bind has to take it away there, or one
    // press would do both.
    ASSERT_TRUE(in.bindings().bind(Bindings::action_by_id("Jump"), "Pad Y"));
    ASSERT_TRUE(in.bindings().bind(Bindings::action_by_id("Fire1"), "Mouse Middle"));
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    send(b);
    dev.set_captured(true);
    mouse_button(SDL_BUTTON_MIDDLE, true);
    // The left button drives nothing now, because the middle one replaced it as the mouse or key
    // control of "Fire1".
    mouse_button(SDL_BUTTON_LEFT, true);
    frame();
    EXPECT_TRUE(held("Jump"));
    EXPECT_FALSE(held("ThrowGrenade"));
    EXPECT_TRUE(held("Fire1"));
    // The middle button stays down, so "Fire1" can only drop below because the capture ends.
    mouse_button(SDL_BUTTON_LEFT, false);
    // Letting the mouse go lets go of what its buttons hold.
    dev.set_captured(false);
    frame();
    EXPECT_FALSE(held("Fire1"));

    in.listen_for_control(true);
    mouse_button(SDL_BUTTON_RIGHT, true, 200, 200);
    // Sent after the click: the first control heard is the one kept, so "Mouse Right" must survive
    // this key.
    key(SDLK_j, true);
    frame();
    EXPECT_EQ(in.heard(), "Mouse Right");
    EXPECT_FALSE(held("Aim"));
    in.listen_for_control(false);
}

TEST_F(DevicesTest, FingersBecomeTouchesAndTheirMouseEchoIsIgnored) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    send(e);
    SDL_Event echo{};
    echo.type = SDL_MOUSEBUTTONDOWN;
    // SDL can report a finger as a mouse too and marks such events with this id. Taken as a click
    // as well, one tap would act twice.
    echo.button.which = SDL_TOUCH_MOUSEID;
    echo.button.button = SDL_BUTTON_LEFT;
    send(echo);
    frame();
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    // Finger positions are fractions of a 1280 by 720 screen with y from the top: 0.25 * 1280 =
    // 320 and (1 - 0.75) * 720 = 180.
    EXPECT_EQ(in.touch(0).position, Vec2(320, 180));
    e.type = SDL_FINGERUP;
    send(e);
    frame();
    // An ended touch stays listed for the frame that reports its end, so game code can see it.
    ASSERT_EQ(in.touch_count(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
}

// Gyro aim: readings of a gyroscope are summed over the frame and turn the view only while
// the setting is on, scaled by its sensitivity; other sensors and gaps add nothing.
TEST_F(DevicesTest, GyroTurnsTheViewOnlyWhenSwitchedOn) {
    // Makes sensor 7 known as a gyroscope; readings under another id, such as 3 below, must not
    // turn the view.
    dev.add_gyro(7);
    std::uint64_t t = 1'000'000;
    // The clock t carries on between calls, because the angle comes from the rate times the time
    // between two timestamps. Each call moves it on first and then stamps the event.
    auto reading = [&](int which, float pitch, float yaw, std::uint64_t step_us) {
        t += step_us;
        SDL_Event e{};
        e.type = SDL_SENSORUPDATE;
        e.sensor.which = which;
        e.sensor.data[0] = pitch;
        e.sensor.data[1] = yaw;
        e.sensor.timestamp_us = t;
        send(e);
    };
    // 0.5 rad/s of yaw to the left and 0.25 rad/s of pitch up, read every 10 ms, 5 readings
    // after the first: 50 ms, so 1.432 degrees of yaw and 0.716 of pitch.
    auto turn = [&](int which) {
        // Follows no recent reading, so it only marks the time from which the next five are
        // measured.
        reading(which, 0.25f, 0.5f, 10'000);
        for (int n = 0; n < 5; ++n) reading(which, 0.25f, 0.5f, 10'000);
    };
    // Rate times 0.05 s times degrees per radian: 0.5 * 0.05 * 57.29578 = 1.432 for yaw, and half
    // of that for pitch.
    const float yaw_deg = 0.5f * 0.05f * 57.29578f, pitch_deg = 0.25f * 0.05f * 57.29578f;

    turn(7);
    frame();
    EXPECT_EQ(axis("Mouse X"), 0.0f) << "off by default";

    // The yaw is to the left and so gives a negative "Mouse X", while pitch up gives a positive
    // "Mouse Y". Doubling the sensitivity doubles both.
    struct Case {
        const char* what;
        float sensitivity;
        int sensor;
        float want_x, want_y;
    };
    const Case cases[] = {
        {"on at 1", 1.0f, 7, -yaw_deg * Devices::kGyroUnitsPerDegree, pitch_deg * Devices::kGyroUnitsPerDegree},
        {"on at 2", 2.0f, 7, -2.0f * yaw_deg * Devices::kGyroUnitsPerDegree, 2.0f * pitch_deg * Devices::kGyroUnitsPerDegree},
        {"another sensor", 1.0f, 3, 0.0f, 0.0f},
    };
    dev.gyro_aim = true;
    for (const Case& c : cases) {
        dev.gyro_sensitivity = c.sensitivity;
        t += 500'000;  // a gap: the first reading after it adds nothing
        turn(c.sensor);
        frame();
        EXPECT_NEAR(axis("Mouse X"), c.want_x, 1e-3f) << c.what;
        EXPECT_NEAR(axis("Mouse Y"), c.want_y, 1e-3f) << c.what;
        frame();  // a frame without readings rests the view
        EXPECT_EQ(axis("Mouse X"), 0.0f) << c.what;
    }
}
