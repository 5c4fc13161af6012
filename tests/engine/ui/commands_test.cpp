/*
 * Runs short text scripts through a ScriptRunner and checks what they do to the input and the UI.
 * Each test hands scripts to run() and compares the string it returns, which is empty when no
 * failure was reported and otherwise holds the message, led by the script name and line. World
 * steps alternate with the runner's after_frame(), so a command given between two frames is seen
 * by the next one. Runs within one test share the runner, the world and the input, so what one
 * script leaves behind is still there for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "engine/automation/script_runner.h"
#include "ui_fixture.h"

namespace engine {
namespace {

class CommandsTest : public ::testing::Test, public test::UiFixture {
protected:
    // Base classes are constructed before members, so the fixture's world already exists when the
    // runner takes it.
    ScriptRunner runner{w};
    CommandsTest() { app::register_input_ui_commands(runner); }

    /// Runs the script to its end (at most `frames` frames); "" on success, else the failure.
    std::string run(const std::string& text, int frames = 100) {
        std::string err;
        // The name "t" given here is the prefix of the expected messages, as in "t:1: ...".
        if (!runner.load_text(text, "t", &err)) return err;
        // Called once before the first step so that the opening commands are already in force in
        // frame one; that is why the trace of a tap starts with D and not with a dot.
        runner.after_frame();
        for (int i = 0; i < frames && !runner.finished(); ++i) {
            w.step(1.0 / 60.0);
            runner.after_frame();
        }
        return runner.failed() ? runner.failure() : std::string();
    }
};

/// Records, per frame, how a button reads.
struct Recorder : Behaviour {
    // Has to hold the name of a known button before the first frame, since update() uses the input
    // it finds straight away.
    std::string name;
    std::string trace;  // one letter per frame: D pressed, H held, U released, . nothing
    void update() override {
        auto& in = input();
        VirtualInput* v = in.input_with_button(name);
        // The edges are tested before the held state, so a frame where both a press and a hold
        // read true is written as D.
        trace += v->button_down(name) ? 'D' : v->button_up(name) ? 'U' : v->button(name) ? 'H' : '.';
    }
};

// The trace lengths show what each command costs: tap takes one frame, hold takes as many as it is
// given, and press and release take none. "tap Jump" plus a wait of 3 therefore gives four
// letters, and "hold Fire1 3" plus a wait of 2 gives five.
TEST_F(CommandsTest, TapHoldPressAndReleaseFrameByFrame) {
    struct Case {
        const char* button;
        const char* script;
        const char* trace;
    } cases[] = {
        {"Jump", "tap Jump\nwait_frames 3", "DU.."},
        {"Fire1", "hold Fire1 3\nwait_frames 2", "DHHU."},  // held for exactly 3 frames
        {"Reload", "press Reload\nwait_frames 2\nrelease Reload\nwait_frames 2", "DHU."},
    };
    for (auto& c : cases) {
        // A new recorder for each case starts with an empty trace, and it must exist before the
        // run to catch the first frame.
        auto rec = GameObject::create("rec")->add_component<Recorder>();
        rec->name = c.button;
        EXPECT_EQ(run(c.script), "") << c.script;
        EXPECT_EQ(rec->trace, c.trace) << c.script;
        w.destroy_immediate(rec->game_object());
    }
}

TEST_F(CommandsTest, BadInputNamesAndNumbersFail) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"press Nope", "t:1: no input button named 'Nope'"},
        {"tap Horizontal", "t:1: no input button named 'Horizontal'"},
        {"axis Run1 1", "t:1: no input axis named 'Run1'"},
        {"axis Vertical fast", "t:1: expected a number, got 'fast'"},
        {"hold Jump 0", "t:1: expected a frame count of at least 1, got '0'"},
        {"touch_begin one 1 2", "t:1: expected a finger id, got 'one'"},
    };
    // The same runner is used again after each failure, so loading a script must also clear the
    // failed state of the one before.
    for (auto& c : cases) EXPECT_EQ(run(c.script), c.message);
}

TEST_F(CommandsTest, AxisAndTouchesReachTheInput) {
    // The touch begins and moves without a frame in between, so the position found afterwards is
    // the later one, (120, 50).
    EXPECT_EQ(run("axis Vertical 0.75\ntouch_begin 2 100 50\ntouch_move 2 120 50\nwait_frames 2"), "");
    EXPECT_FLOAT_EQ(in.touch_controls().axis("Vertical"), 0.75f);
    ASSERT_NE(in.find_touch(2), nullptr);
    EXPECT_EQ(in.find_touch(2)->position, Vec2(120, 50));
    // Finger 2 is still down from the previous script, which is why this one can end it without
    // beginning it.
    EXPECT_EQ(run("touch_end 2\nwait_frames 2"), "");
    EXPECT_EQ(in.touch_count(), 0);
}

TEST_F(CommandsTest, TouchesPressButtonsOnScreen) {
    int clicks = 0;
    make_button("Play", {640, 360})->on_click().add_listener([&] { ++clicks; });
    // The wait between begin and end gives the UI a frame with the finger down before it is
    // lifted.
    EXPECT_EQ(run("touch_begin 1 640 360\nwait_frames 1\ntouch_end 1\nwait_frames 1"), "");
    EXPECT_EQ(clicks, 1);
}

TEST_F(CommandsTest, ClickIsRefusedAsAFingerWouldBe) {
    int clicks = 0;
    Button* play = make_button("Play", {640, 360});
    play->on_click().add_listener([&] { ++clicks; });
    GameObject* panel = make_rect("Panel", {200, 200}, {200, 200});
    Button* shop = make_button("Shop", {200, 200}, {50, 50}, panel);
    make_rect("Label", {0, 0}, {10, 10});

    EXPECT_EQ(run("click Play"), "");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(run("click Missing"), "t:1: no object named 'Missing'");
    EXPECT_EQ(run("click Label"), "t:1: 'Label' has no button");

    play->set_interactable(false);
    EXPECT_EQ(run("click Play"), "t:1: cannot click: 'Play' is not interactable");
    play->set_interactable(true);
    // Shop itself stays active; it is refused because its parent is not.
    panel->set_active(false);
    EXPECT_EQ(run("click Shop"), "t:1: cannot click: 'Shop' is inactive");
    panel->set_active(true);
    // The lock is on the parent's group, and the message says so to set it apart from a button
    // whose own flag is off, as with Play above.
    panel->add_component<CanvasGroup>()->set_interactable(false);
    EXPECT_EQ(run("click Shop"), "t:1: cannot click: 'Shop' is not interactable (its canvas group is locked)");
    (void)shop;
    // Off the screen, no finger reaches it, however clear its spot is.
    Button* away = make_button("Away", {1400, 360});
    EXPECT_EQ(run("click Away"), "t:1: cannot click: 'Away' is off the screen");
    (void)away;

    // Created after Play and centred on the same point, so it lies on top. The Image is what makes
    // it block; a bare rect does not, as the screens in the next test show.
    make_rect("Popup", {640, 360}, {500, 300})->add_component<Image>();
    EXPECT_EQ(run("click Play"), "t:1: cannot click: 'Play' is covered by 'Popup'");
    // Still the one click from the start: the refused ones did not reach the listener.
    EXPECT_EQ(clicks, 1);
}

TEST_F(CommandsTest, ClickPrefersTheActiveObjectOfThatName) {
    // Every screen has its own "BackBTN"; only the one on display can be clicked.
    int hidden = 0, shown = 0;
    GameObject* screen1 = make_rect("Screen1", {640, 360}, {1280, 720});
    GameObject* screen2 = make_rect("Screen2", {640, 360}, {1280, 720});
    make_button("BackBTN", {640, 360}, {100, 50}, screen1)->on_click().add_listener([&] { ++hidden; });
    make_button("BackBTN", {640, 360}, {100, 50}, screen2)->on_click().add_listener([&] { ++shown; });
    screen1->set_active(false);
    // The plain name finds two objects, but just one is active, so it is taken without a path.
    EXPECT_EQ(run("click BackBTN\nexpect_interactable BackBTN true"), "");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 0);
    // A path names one exact object, so there is no switch to the active button of the other
    // screen.
    EXPECT_EQ(run("click Screen1/BackBTN"), "t:1: cannot click: 'BackBTN' is inactive");

    // Both on display: a plain name is a guess and refused; a path picks one.
    screen1->set_active(true);
    EXPECT_EQ(run("click BackBTN"), "t:1: 'BackBTN' names 2 objects (/Canvas/Screen1/BackBTN, "
                                    "/Canvas/Screen2/BackBTN): name the one meant with a path");
    EXPECT_EQ(run("expect_active BackBTN true"), "t:1: 'BackBTN' names 2 objects (/Canvas/Screen1/BackBTN, "
                                                 "/Canvas/Screen2/BackBTN): name the one meant with a path");
    // What covers the button is the other button, not Screen2, whose full-size rect has no graphic
    // to catch a click.
    EXPECT_EQ(run("click /Canvas/Screen1/BackBTN"), "t:1: cannot click: 'BackBTN' is covered by 'BackBTN'");
    screen2->set_active(false);
    // A path may start below the root, and it also finds an inactive object, so that its state can
    // be checked.
    EXPECT_EQ(run("click Screen1/BackBTN\nexpect_active Screen2/BackBTN false"), "");
    EXPECT_EQ(hidden, 1);
}

TEST_F(CommandsTest, SetSliderNotifiesAndIsRefusedWhenLocked) {
    auto s = make_rect("Music", {640, 100}, {200, 40})->add_component<Slider>();
    std::vector<float> heard;
    s->on_value_changed().add_listener([&](float v) { heard.push_back(v); });
    EXPECT_EQ(run("set_slider Music 0.4\nset_slider Music 0.4\nset_slider Music 3"), "");
    // Three commands give two notifications: the repeated 0.4 changes nothing and is not
    // announced, and 3 is clamped to the slider's maximum of 1.
    EXPECT_EQ(heard, (std::vector<float>{0.4f, 1.0f}));
    EXPECT_EQ(run("set_slider Music loud"), "t:1: expected a number, got 'loud'");
    s->set_interactable(false);
    EXPECT_EQ(run("set_slider Music 0.2"), "t:1: cannot set slider: 'Music' is not interactable");
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
}

TEST_F(CommandsTest, ExpectTextActiveAndInteractable) {
    auto cash = make_rect("CashTXT", {100, 700}, {200, 40})->add_component<Text>();
    cash->text = "1,500";
    Button* buy = make_button("BuyBTN", {640, 100});
    // The label is a child of the button, so expect_text on BuyBTN has to look below the named
    // object for its text.
    make_rect("BuyLabel", {640, 100}, {80, 30}, buy->game_object())->add_component<Text>()->text = "Buy Now";
    buy->set_interactable(false);

    EXPECT_EQ(run("expect_text CashTXT \"1,500\"\nexpect_text BuyBTN \"Buy Now\"\n"
                  "expect_active CashTXT true\nexpect_interactable BuyBTN false"),
              "");
    EXPECT_EQ(run("expect_text CashTXT \"2,000\""), "t:1: text of 'CashTXT' is \"1,500\", expected \"2,000\"");
    EXPECT_EQ(run("expect_interactable BuyBTN true"), "t:1: 'BuyBTN' is not interactable");
    // An object with neither control is an error of its own and does not count as "not
    // interactable".
    EXPECT_EQ(run("expect_interactable CashTXT true"), "t:1: 'CashTXT' has no button or slider");
    cash->game_object()->set_active(false);
    // Text can still be read from an inactive object when no active one has that name.
    EXPECT_EQ(run("expect_active CashTXT false\nexpect_text CashTXT \"1,500\""), "");
    // Checks that the command fails, without fixing the wording of the message.
    EXPECT_NE(run("expect_active CashTXT true"), "");
    EXPECT_EQ(run("expect_interactable BuyBTN maybe"), "t:1: expected true or false, got 'maybe'");
}

}  // namespace
}  // namespace engine
