// The splash with its privacy screen, the held-back loading window and its continue
// button, driven in a headless world.

#include <gtest/gtest.h>

#include <memory>

#include "content/menu/menu_scenes.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "shell/LoadingManager.h"

namespace profile = game::profile;

// Keeps preferences in memory and registers the menu scenes for the tests, so nothing is read from
// or left on disk. Scenes then change as the world is stepped.
class Splash : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
        content::register_menu_scenes(world);
        world.scenes().register_scene({"MissionScene2", 2, [](const engine::Scene&) {}, {}});
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }
    // Finds hidden objects as well, which the visibility checks rely on. Objects waiting to be
    // destroyed are skipped, so a leftover from a scene being unloaded is not taken for a live one
    // of the same name.
    engine::GameObject* obj(const char* name) {
        for (auto& o : world.objects())
            if (!o->destroy_pending() && o->name() == name) return o.get();
        return nullptr;
    }
    // Runs the splash for its full length at 60 frames a second, plus five frames of margin. A
    // failed ASSERT here leaves this helper but not the test that called it.
    void play_splash() {
        ASSERT_TRUE(world.scenes().load_scene_now("Splash"));
        world.run_frames(static_cast<int>(content::kSplashSeconds * 60.0f) + 5);
    }
    const std::string& scene() { return world.scenes().active_scene().name; }

    // Declared before the world so that it is destroyed after it.
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
};

// A stored mission id of 3 marks a player who has been here before, so no privacy screen holds the
// splash back.
TEST_F(Splash, ReturningPlayerGoesStraightToTheMenus) {
    profile::set_int(profile::kMissionId, 3);
    play_splash();
    EXPECT_EQ(scene(), "UI_Screen");
}

TEST_F(Splash, NewPlayerSeesPrivacyThenEitherAnswerLeadsIntoMissionZero) {
    for (const char* answer : {"PrivacyYesBTN", "PrivacyNoBTN"}) {
        SCOPED_TRACE(answer);
        // A fresh store makes the second pass a new player again, whatever the first answer saved.
        // The install must follow directly, since the assignment destroys the store Prefs was
        // pointing to.
        store = engine::PreferenceStore::in_memory();
        engine::Prefs::install(store.get());
        play_splash();
        // The same number of frames takes a returning player to the menus, so still being here
        // shows that the splash waits for an answer.
        EXPECT_EQ(scene(), "Splash");
        ASSERT_NE(obj("PrivacyPolicyScreen"), nullptr);
        EXPECT_TRUE(obj("PrivacyPolicyScreen")->active_in_hierarchy());
        EXPECT_FALSE(obj("SplashTitle")->active_self());
        EXPECT_FALSE(obj("SplashTagline")->active_self());
        ASSERT_TRUE(obj(answer)->get_component<engine::Button>()->click());
        world.run_frames(1);
        EXPECT_EQ(scene(), "UI_Screen");
        world.run_frames(2);
        EXPECT_EQ(scene(), "MissionScene2");  // the menus send a new player into mission 0
    }
}

// Adds a "Home" scene holding a LoadingManager and the widgets it drives. Loading Home runs
// build_window, so lm is set by the time SetUp returns.
class Loading : public Splash {
  protected:
    void SetUp() override {
        Splash::SetUp();
        // A scene that takes four preparation steps, so the load is seen in between.
        engine::SceneDefinition slow{"Slow", 7, [](const engine::Scene&) { engine::GameObject::create("SlowRoot"); },
                                     {}};
        for (int i = 0; i < 4; ++i) slow.prepare.push_back([] {});
        world.scenes().register_scene(slow);
        world.scenes().register_scene({"Home", 8, [this](const engine::Scene&) { build_window(); }, {}});
        ASSERT_TRUE(world.scenes().load_scene_now("Home"));
    }
    void build_window() {
        auto* g = engine::GameObject::create("Loader");
        lm = g->add_component<LoadingManager>();
        auto* win = engine::GameObject::create("LoadingWindow");
        win->set_active(false);
        lm->LoadingWindow = win;
        lm->loadingBar = engine::GameObject::create("Bar")->add_component<engine::Image>();
        lm->LoadButton = engine::GameObject::create("Continue")->add_component<engine::Button>();
        // Starts locked, so that finding it enabled later proves the manager unlocked it.
        lm->LoadButton->set_interactable(false);
        lm->TipText = engine::GameObject::create("Tip")->add_component<engine::Text>();
        lm->TipStrings = {"a", "b", "c"};
    }
    LoadingManager* lm = nullptr;
};

// Loading and switching are separate steps: at progress 0.9 the scene is ready but held back,
// Continue unlocks, and the switch happens after SwitchScene.
TEST_F(Loading, ContinueWaitsForTheReadySceneAndThenSwitches) {
    lm->LoadLevel("Slow", "Home");
    EXPECT_TRUE(obj("LoadingWindow")->active_self());
    const std::string tip = obj("Tip")->get_component<engine::Text>()->text;
    EXPECT_TRUE(tip == "a" || tip == "b" || tip == "c");
    auto* cont = obj("Continue")->get_component<engine::Button>();
    bool seen_partial = false;
    // Stops at 0.9 or after four frames, whichever comes first. The button is checked before the
    // frame runs, while progress is known to be below the ready mark.
    for (int i = 0; i < 4 && lm->operation && lm->operation->progress() < 0.9f; ++i) {
        EXPECT_FALSE(cont->interactable());
        world.run_frames(1);
        const float fill = obj("Bar")->get_component<engine::Image>()->fill_amount();
        if (fill > 0.0f && fill < 1.0f) seen_partial = true;
    }
    EXPECT_TRUE(seen_partial);
    world.run_frames(2);
    EXPECT_TRUE(cont->interactable());
    EXPECT_EQ(scene(), "Home");  // held back
    // Five idle frames show that a ready scene does not switch by itself.
    world.run_frames(5);
    EXPECT_EQ(scene(), "Home");
    LoadingManager::instance->SwitchScene();
    world.run_frames(2);
    EXPECT_EQ(scene(), "Slow");
}

// Six frames match the four plus two after which the test above finds Continue unlocked, so the
// cancel comes late in the load. Besides the active scene's name, the missing SlowRoot shows that
// no object of Slow stays behind.
TEST_F(Loading, CancelReturnsToTheSceneItCameFrom) {
    lm->LoadLevel("Slow", "Home");
    world.run_frames(6);
    lm->CancelOperation();
    world.run_frames(10);
    EXPECT_EQ(scene(), "Home");
    EXPECT_EQ(obj("SlowRoot"), nullptr);
}
