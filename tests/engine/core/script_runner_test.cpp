// The automation runner: parsing errors name their line; failed expectations stop the run.
#include <gtest/gtest.h>

#include "engine/automation/script_runner.h"
#include "engine/engine.h"

using namespace engine;

namespace {
// Calls after_frame once before any step, so the commands ahead of the first wait run at frame 0,
// then alternates a world step with after_frame. A script that never ends stops at max_frames
// without being marked as failed, so callers check finished() or failed() themselves.
void run(World& w, ScriptRunner& r, int max_frames = 1000) {
    r.after_frame();
    for (int i = 0; i < max_frames && !r.finished(); ++i) {
        w.step(1.0 / 60);
        r.after_frame();
    }
}
}  // namespace

TEST(ScriptRunner, ParseErrorsNameTheLineAndWhatWasExpected) {
    World w;
    ScriptRunner r(w);
    std::string err;
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"wait_frames 1\nfly_away\n", "s.txt:2: unknown command 'fly_away'"},
        {"\n\nwait_frames\n", "s.txt:3: expected 'wait_frames N'"},
        {"log \"open\n", "s.txt:1: unterminated quote"},
    };
    for (auto& c : cases) {
        // The one runner takes every bad text in turn, so a refused load must leave it able to
        // load again.
        EXPECT_FALSE(r.load_text(c.text, "s.txt", &err));
        EXPECT_EQ(err, c.want);
    }
    EXPECT_FALSE(r.load_file("/nonexistent/x.txt", &err));
    EXPECT_NE(err.find("cannot read"), std::string::npos);
}

TEST(ScriptRunner, WaitsThenFailsAnExpectationWithItsLineNumber) {
    World w;
    GameObject::create("door")->set_active(false);
    ScriptRunner r(w);
    std::string err;
    ASSERT_TRUE(r.load_text("# comment\nwait_frames 10\nexpect_active door true\nquit\n", "t.txt", &err));
    run(w, r);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.failure(), "t.txt:3: object 'door' is inactive");
    // The expectation is checked right after the tenth step, and its failure ends the run before
    // an eleventh.
    EXPECT_EQ(w.clock().frame_count(), 10u);
}

TEST(ScriptRunner, LogWaitsAndGameTimeWaits) {
    World w;
    ScriptRunner r(w);
    std::string err;
    ASSERT_TRUE(r.load_text("log \"hello there\"\nwait_seconds 0.5\nexpect_log \"hello there\"\n"
                            "wait_log \"never\" 5\n",
                            "t.txt", &err));
    run(w, r);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.failure(), "t.txt:4: no log line containing 'never' appeared");
    // 0.5 s at 1/60 s a frame is 30 frames, expect_log passes without using one, and wait_log
    // gives up after 5 more: 35.
    EXPECT_EQ(w.clock().frame_count(), 35u);
}

TEST(ScriptRunner, PathsNameOneOfSeveralObjectsOfANameAndAGuessIsRefused) {
    // Two "Back" buttons: the pause menu's (hidden) and the shop's (shown).
    World w;
    auto child = [](const char* name, GameObject* parent) {
        GameObject* g = GameObject::create(name);
        if (parent) g->transform()->set_parent(parent->transform(), false);
        return g;
    };
    GameObject* hud = child("HUD", nullptr);
    GameObject* pause = child("Pause", hud);
    child("Back", pause);
    // Only the parent is switched off; its "Back" then counts as inactive through it.
    pause->set_active(false);
    child("Back", child("Shop", hud));
    // Tells the two path forms apart: "/Shop/Back" starts at this root, which has no child, and
    // finds nothing, while "Shop/Back" may match lower down and finds the one under HUD.
    child("Shop", nullptr);  // a root of the same name as a parent above
    // A bare "Back" is refused where one object's state is asked for, but expect_exists accepts
    // it, since either of the two will do.
    struct Case {
        const char* script;
        const char* failure;  // nullptr: the script passes
    } cases[] = {
        {"expect_active Pause/Back false\nexpect_active /HUD/Shop/Back true\nexpect_active Shop/Back true\n", nullptr},
        {"wait_active HUD/Shop/Back 5\nwait_inactive /HUD/Pause/Back 5\nexpect_exists Back\n", nullptr},
        {"expect_active Back true\n", "p.txt:1: 'Back' names 2 objects (/HUD/Pause/Back, /HUD/Shop/Back): name the one meant with a path"},
        {"wait_active Back 5\n", "p.txt:1: 'Back' names 2 objects (/HUD/Pause/Back, /HUD/Shop/Back): name the one meant with a path"},
        {"expect_active /Shop/Back true\n", "p.txt:1: no object named '/Shop/Back'"},
        {"expect_active Pause/Back true\n", "p.txt:1: object 'Pause/Back' is inactive"},
        {"wait_active /HUD/Pause/Back 3\n", "p.txt:1: object '/HUD/Pause/Back' did not become active"},
    };
    // Each script gets its own runner but shares the world, so the scripts may only look at the
    // objects and not change them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptRunner r(w);
        std::string err;
        ASSERT_TRUE(r.load_text(c.script, "p.txt", &err)) << err;
        // 20 frames outlast the longest wait here, 5, so each script ends by itself.
        run(w, r, 20);
        ASSERT_TRUE(r.finished());
        if (c.failure) EXPECT_EQ(r.failure(), c.failure);
        else EXPECT_FALSE(r.failed()) << r.failure();
    }
}

// A long run logs without end; the runner keeps a flat amount of it, yet a wait or an
// expectation still finds a line from the start of the script (and counts it once).
TEST(ScriptRunner, LogCaptureStaysBoundedAndStillFindsOldLines) {
    World w;
    ScriptRunner r(w);
    // The switch is global, so it is turned back on below, before the checks.
    log::set_terminal(false);
    std::string err;
    ASSERT_TRUE(r.load_text("log \"needle-1\"\nwait_frames 2\nexpect_log \"needle-1\"\nwait_log \"needle-1\" 5\n"
                            "wait_log \"needle-2\" 5\n",
                            "s.txt", &err))
        << err;
    r.after_frame();  // logs the first needle, then waits
    // Far more lines than the 4096 that may be kept, so finding the first needle cannot rest on
    // the recent lines alone.
    for (int i = 0; i < 200000; ++i) log::info(str("filler line ", i, " of a long soak run"));
    log::info("needle-2 arrives late");
    run(w, r);
    log::set_terminal(true);
    EXPECT_FALSE(r.failed()) << r.failure();
    EXPECT_TRUE(r.finished());
    EXPECT_LE(r.log_watch().recent().size(), 4096u);
    // Both expect_log and wait_log ask for this needle, yet the line was logged once and must
    // count once.
    EXPECT_EQ(r.log_watch().count("needle-1"), 1);
}
