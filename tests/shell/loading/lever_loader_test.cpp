#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "shell/AdditiveSceneLoader_Script.h"
#include "shell/LeverLoader_Script.h"

using engine::GameObject;

namespace {

// A mission scene with the loader and its screen, and a "Controller" scene whose
// background load takes three preparation steps (progress 0.3, 0.6, 0.9).
class LeverLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        world.scenes().register_scene({"Controller", 4,
                                       [this](const engine::Scene&) { GameObject::create("ControlsRoot"); },
                                       {[] {}, [] {}, [] {}}});
        world.scenes().register_scene({"Mission", 3, [this](const engine::Scene&) { build_mission(); }, {}});
    }
    void TearDown() override { engine::log::set_terminal(true); }

    void build_mission() {
        auto* holder = GameObject::create("LevelLoader");
        loader = holder->add_component<LeverLoader_Script>();
        screen = GameObject::create("LoadingScreen");
        screen->set_active(false);
        bar = GameObject::create("Bar", screen->transform())->add_component<engine::Image>();
        bar->fill_method = engine::FillMethod::Horizontal;
        bar->set_fill_amount(0.0f);
        text = GameObject::create("Txt", screen->transform())->add_component<engine::Text>();
        loader->LoadingScreen = screen;
        loader->LoadingBar = bar;
        loader->LoadingTxt = text;
        if (with_additive) GameObject::create("Additive")->add_component<AdditiveSceneLoader_Script>();
    }

    // Frames of 0.1 s real time each, so each frame is one tick of the loader.
    struct Tick {
        std::string text;
        float fill;
        bool screen;
    };
    std::vector<Tick> run_ticks(int n) {
        std::vector<Tick> out;
        for (int i = 0; i < n; ++i) {
            world.step(0.1);
            out.push_back({text->text, bar->fill_amount(), screen->active_self()});
        }
        return out;
    }

    bool with_additive = true;
    engine::World world;
    LeverLoader_Script* loader = nullptr;
    GameObject* screen = nullptr;
    engine::Image* bar = nullptr;
    engine::Text* text = nullptr;
};

TEST(LeverLoaderText, DefaultDecimalForm) {
    EXPECT_EQ(LeverLoader_Script::ProgressText(0.0f), "0%");
    EXPECT_EQ(LeverLoader_Script::ProgressText(0.3f), "30%");
    EXPECT_EQ(LeverLoader_Script::ProgressText(0.9f * 2.0f / 3.0f), "60%");
    EXPECT_EQ(LeverLoader_Script::ProgressText(0.9f / 7.0f), "12.8571%");
    EXPECT_EQ(LeverLoader_Script::ProgressText(1.0f), "100%");
}

// The mission's first frame adds "Controller"; the bar adds each tick's progress, so it is
// full from the third progress tick while the text follows the load; the screen goes once
// the scene is in, and the mission scene stays open.
TEST_F(LeverLoaderTest, AddsControllerBehindTheLoadingScreen) {
    ASSERT_TRUE(world.scenes().load_scene_now("Mission"));
    world.step(0.1);  // start: the additive loader asks; first tick sees progress 0
    EXPECT_TRUE(screen->active_self());
    EXPECT_EQ(text->text, "0%");
    EXPECT_FLOAT_EQ(bar->fill_amount(), 0.0f);

    auto ticks = run_ticks(4);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_EQ(ticks[0].text, "30%");
    EXPECT_NEAR(ticks[0].fill, 0.3f, 1e-5f);
    EXPECT_EQ(ticks[1].text, "60%");
    EXPECT_NEAR(ticks[1].fill, 0.9f, 1e-5f);
    EXPECT_EQ(ticks[2].text, "90%");
    EXPECT_FLOAT_EQ(ticks[2].fill, 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ticks[static_cast<std::size_t>(i)].screen) << i;
    // The load finished at the end of the third tick's frame: the next tick hides the screen.
    EXPECT_FALSE(ticks[3].screen);
    EXPECT_FLOAT_EQ(ticks[3].fill, 1.0f);

    EXPECT_TRUE(world.scenes().is_loaded("Controller"));
    EXPECT_TRUE(world.scenes().is_loaded("Mission"));
    EXPECT_EQ(world.scenes().active_scene().name, "Mission");
    EXPECT_NE(world.find("ControlsRoot"), nullptr);
}

// Ticks follow real time: with the game clock stopped the load still shows progress.
TEST_F(LeverLoaderTest, TicksInRealTimeWhileTheGameIsPaused) {
    ASSERT_TRUE(world.scenes().load_scene_now("Mission"));
    world.clock().set_time_scale(0.0f);
    world.step(0.1);
    auto ticks = run_ticks(2);
    EXPECT_EQ(ticks[0].text, "30%");
    EXPECT_EQ(ticks[1].text, "60%");
}

TEST_F(LeverLoaderTest, UnknownSceneLeavesTheMissionUncovered) {
    with_additive = false;
    ASSERT_TRUE(world.scenes().load_scene_now("Mission"));
    engine::log::Capture log;
    loader->LoadLevel("NoSuchScene", engine::LoadSceneMode::Additive);
    EXPECT_FALSE(screen->active_self());
    EXPECT_TRUE(log.contains("NoSuchScene"));
    world.run_frames(3);
    EXPECT_FALSE(world.scenes().is_loaded("NoSuchScene"));
}

TEST_F(LeverLoaderTest, AdditiveLoaderWithoutALoaderOnlyWarns) {
    world.scenes().register_scene({"Bare", 5, [](const engine::Scene&) {
                                       GameObject::create("A")->add_component<AdditiveSceneLoader_Script>();
                                   }, {}});
    engine::log::Capture log;
    ASSERT_TRUE(world.scenes().load_scene_now("Bare"));
    world.run_frames(5);
    EXPECT_TRUE(log.contains("no LeverLoader_Script"));
    EXPECT_FALSE(world.scenes().is_loaded("Controller"));
}

}  // namespace
