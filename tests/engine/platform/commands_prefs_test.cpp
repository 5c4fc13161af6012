// The profile commands of the automation scripts, on the installed store.
#include <gtest/gtest.h>

#include "app/commands.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"

namespace engine {
namespace {

// Gives each test a fresh in-memory store that is also the installed one, so values set by a
// script can be checked directly on `store`, and values set on `store` are seen by scripts.
class PrefsCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the raw pointer is handed over; the fixture keeps ownership. TearDown runs before
        // the members are destroyed, so the pointer is withdrawn while the store still exists.
        Prefs::install(store.get());
        log::set_terminal(false);
    }
    void TearDown() override {
        Prefs::install(nullptr);
        log::set_terminal(true);
    }
    // Runs a script to its end; returns "" or its failure.
    std::string run(const std::string& text) {
        ScriptRunner runner(world);
        app::register_prefs_commands(runner);
        std::string error;
        if (!runner.load_text(text, "t.script", &error)) return "load: " + error;
        runner.after_frame();
        // The cap of 100 frames keeps a stuck script from hanging the test.
        for (int i = 0; i < 100 && !runner.finished(); ++i) {
            world.run_frames(1);
            runner.after_frame();
        }
        return runner.failed() ? runner.failure() : "";
    }
    std::unique_ptr<PreferenceStore> store = PreferenceStore::in_memory();
    World world;
};

TEST_F(PrefsCommands, SetThenExpectEachKind) {
    // 1.05005 differs from the stored 1.05 by 0.00005 and must still match, while the mismatch
    // test needs 0.5002 against 0.5 to fail, so the float tolerance lies between those
    // differences.
    EXPECT_EQ(run("set_pref_int Player_Cash 500\n"
                  "set_pref_float Player_MoveSpeed 1.05\n"
                  "set_pref_string IsFreeCash \"Yes please\"\n"
                  "expect_pref_int Player_Cash 500\n"
                  "expect_pref_float Player_MoveSpeed 1.05005\n"
                  "expect_pref_string IsFreeCash \"Yes please\"\n"
                  "expect_no_pref Mission_ID_\n"),
              "");
    EXPECT_EQ(store->get_int("Player_Cash"), 500);
    EXPECT_EQ(store->get_float("Player_MoveSpeed"), 1.05f);
}

TEST_F(PrefsCommands, MismatchesFailWithWhatWasFound) {
    store->set_int("Player_Cash", 500);
    store->set_float("Music_", 0.5f);
    struct Case {
        const char* script;
        const char* failure_part;
    };
    const Case cases[] = {
        {"expect_pref_int Player_Cash 501", "t.script:1: pref 'Player_Cash': expected int 501, found int 500"},
        {"expect_pref_int Music_ 0", "found float 0.5"},  // a float is not an int, even when 0 would be the default
        {"expect_pref_int Missing 0", "found absent"},
        {"expect_pref_float Music_ 0.5002", "expected float"},
        {"expect_pref_string Player_Cash 500", "found int 500"},
        {"expect_no_pref Player_Cash", "expected absent"},
        {"set_pref_int Player_Cash 12abc", "expected a whole number"},
        {"set_pref_int Player_Cash 99999999999", "expected a whole number"},
        {"set_pref_float Music_ loud", "expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The second run happens only when the check fails, to print the actual message.
        EXPECT_NE(run(c.script).find(c.failure_part), std::string::npos) << run(c.script);
    }
    EXPECT_EQ(store->get_int("Player_Cash"), 500);  // failed sets wrote nothing
    EXPECT_EQ(store->get_float("Music_"), 0.5f);
}

TEST_F(PrefsCommands, DumpListsEveryKeyWithKindAndValue) {
    store->set_int("Player_Gold", 3);
    store->set_float("Sounds_", 0.25f);
    store->set_string("IsFreeCash", "Yes");
    // The capture has to exist before the script runs to hold its output.
    log::Capture capture;
    EXPECT_EQ(run("dump_prefs"), "");
    EXPECT_TRUE(capture.contains("prefs: 3 keys"));
    EXPECT_TRUE(capture.contains("prefs: IsFreeCash string \"Yes\""));
    EXPECT_TRUE(capture.contains("prefs: Player_Gold int 3"));
    EXPECT_TRUE(capture.contains("prefs: Sounds_ float 0.25"));
}

}  // namespace
}  // namespace engine
