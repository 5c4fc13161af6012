#include "engine/input/bindings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

int act(const char* id) { return Bindings::action_by_id(id); }

TEST(Bindings, BindReplacesTheFamilyAndTakesTheControlFromItsAction) {
    Bindings b;
    ASSERT_TRUE(b.bind(act("Jump"), "J"));
    EXPECT_EQ(b.text(act("Jump")), "J,Pad A");  // the pad button stays
    EXPECT_EQ(b.action_of("Space"), -1);
    // R leaves reload (which then has only its pad button) for jump.
    ASSERT_TRUE(b.bind(act("Jump"), "R"));
    EXPECT_EQ(b.text(act("Jump")), "R,Pad A");
    EXPECT_EQ(b.text(act("Reload")), "Pad X");
    EXPECT_EQ(b.action_of("R"), act("Jump"));
    // A mouse button is of the keys' family; a pad button of the pad's.
    ASSERT_TRUE(b.bind(act("Melee"), "Mouse Middle"));
    EXPECT_EQ(b.text(act("Melee")), "Mouse Middle,Pad RB");
    ASSERT_TRUE(b.bind(act("Melee"), "Pad Y"));
    EXPECT_EQ(b.text(act("Melee")), "Mouse Middle,Pad Y");
    EXPECT_EQ(b.text(act("ThrowGrenade")), "G");
}

TEST(Bindings, RefusesWhatLeavesFireOrPauseUnboundAndReservedKeys) {
    struct Case {
        const char* action;
        const char* control;
        const char* reason;
    };
    const Case cases[] = {
        {"Aim", "Mouse Left", "only key or mouse button for Fire"},
        {"Jump", "Pad RT", "only pad button for Fire"},
        {"Jump", "Escape", "only key or mouse button for Pause"},
        {"Reload", "Pad Start", "only pad button for Pause"},
        {"Jump", "F11", "F11 is kept for full screen"},
        {"Pause", "Tab", "Tab is kept"},
        {"Fire1", "Backspace", "kept for cancelling"},
    };
    for (const Case& c : cases) {
        Bindings b;
        std::string why;
        EXPECT_FALSE(b.bind(act(c.action), c.control, &why)) << c.control;
        EXPECT_THAT(why, HasSubstr(c.reason)) << c.control;
        EXPECT_TRUE(b == Bindings()) << c.control << ": a refused change left something changed";
    }
    // Once fire has another key, its mouse button may go.
    Bindings b;
    ASSERT_TRUE(b.bind(act("Fire1"), "K"));
    EXPECT_EQ(b.text(act("Fire1")), "K,Pad RT");
    EXPECT_TRUE(b.bind(act("Aim"), "Mouse Left"));
    ASSERT_TRUE(b.bind(act("Pause"), "P"));
    EXPECT_TRUE(b.bind(act("Jump"), "Escape"));
}

TEST(Bindings, StoredTextsWinOverDefaultsAndUnsoundOnesAreRefused) {
    std::array<std::string, Bindings::kActions> texts;
    texts[static_cast<std::size_t>(act("Jump"))] = "R,Pad B";  // R and Pad B belong to others by default
    Bindings b;
    ASSERT_TRUE(b.set_from_texts(texts));
    EXPECT_EQ(b.action_of("R"), act("Jump"));
    EXPECT_EQ(b.text(act("Reload")), "Pad X");
    EXPECT_EQ(b.text(act("Crouch")), "C,Left Ctrl");

    const std::pair<const char*, const char*> bad[] = {
        {"Fire1", "Pad RT"},     // no key or mouse button left for fire
        {"Pause", "P"},          // no pad button for pause
        {"Jump", "Space,Space"}, // one control twice
        {"Jump", "F12"},
    };
    for (auto [action, text] : bad) {
        std::array<std::string, Bindings::kActions> t;
        t[static_cast<std::size_t>(act(action))] = text;
        Bindings kept = b;
        std::string why;
        EXPECT_FALSE(kept.set_from_texts(t, &why)) << text;
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(kept == b) << text;
    }
}

class DrivenInput : public ::testing::Test {
protected:
    World w;
    InputSystem& in = w.system<InputSystem>();
    VirtualInput& tc = in.touch_controls();
    void frame() { in.run(Phase::Input); }
};

TEST_F(DrivenInput, ControlsDriveButtonsAxesAndPauseThroughTheBindings) {
    // Two keys of one action: held until both are let go.
    in.key_press("C");
    in.key_press("Left Ctrl");
    in.key_release("C");
    frame();
    EXPECT_TRUE(tc.button("Crouch"));
    in.key_release("Left Ctrl");
    frame();
    EXPECT_FALSE(tc.button("Crouch"));

    // Both ends of an axis held: 0; one let go: the other end.
    in.key_press("W");
    in.key_press("S");
    frame();
    EXPECT_EQ(tc.axis("Vertical"), 0.0f);
    in.key_release("S");
    frame();
    EXPECT_EQ(tc.axis("Vertical"), 1.0f);
    in.key_release("W");

    // The mouse drives fire as a button and an axis; input B's buttons work the same.
    in.key_press("Mouse Left");
    in.key_press("Pad X");
    frame();
    EXPECT_TRUE(tc.button("Fire1"));
    EXPECT_EQ(tc.axis("Fire1"), 1.0f);
    EXPECT_TRUE(in.screen_buttons().button("Reload"));
    in.key_release("Mouse Left");
    in.key_release("Pad X");

    // Rebound: the old key drives nothing, the new one the action.
    ASSERT_TRUE(in.bindings().bind(Bindings::action_by_id("Jump"), "J"));
    in.key_press("Space");
    frame();
    EXPECT_FALSE(tc.button("Jump"));
    in.key_press("J");
    frame();
    EXPECT_TRUE(tc.button("Jump"));

    in.key_press("Pad Start");
    frame();
    EXPECT_TRUE(in.pause_pressed());
    frame();
    EXPECT_FALSE(in.pause_pressed());
}

TEST_F(DrivenInput, LockedButtonsAndListeningTakeNothingFromTheDevices) {
    in.set_device_lock("Reload", true);
    in.key_press("R");
    frame();
    EXPECT_FALSE(in.screen_buttons().button("Reload"));
    in.screen_buttons().press("Reload");  // the lesson's own press still works
    frame();
    EXPECT_TRUE(in.screen_buttons().button("Reload"));
    in.screen_buttons().release("Reload");
    frame();
    // The key still held when the lock goes takes the button.
    in.set_device_lock("Reload", false);
    frame();
    EXPECT_TRUE(in.screen_buttons().button("Reload"));
    in.key_release("R");
    // A lock ends with the scene.
    in.set_device_lock("Fire1", true);
    in.on_scenes_unloaded();
    EXPECT_FALSE(in.device_locked("Fire1"));

    in.listen_for_control(true);
    in.key_press("Space");
    in.key_press("K");
    frame();
    EXPECT_EQ(in.heard(), "Space");
    EXPECT_FALSE(tc.button("Jump"));
    in.listen_for_control(false);
    EXPECT_EQ(in.heard(), "");
}

}  // namespace
}  // namespace engine
