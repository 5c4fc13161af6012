// Scene loading: single, additive, background with held activation, reload, survivors.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

// Counts awake calls over every instance through a static, so a test can tell a scene built anew
// from one that was kept. The static outlives each fixture, so SetUp has to put it back to 0.
struct Marker : Behaviour {
    static int awakes;
    void awake() override { ++awakes; }
};
int Marker::awakes = 0;

// Registers three scenes of one root object each, under build indices 1, 2 and 9. Only "Level" has
// preparation steps, three of them, and each adds one to prepared.
struct Scenes : ::testing::Test {
    World world;
    int prepared = 0;
    void SetUp() override {
        Marker::awakes = 0;
        auto one = [](const char* name) {
            return [name](const Scene&) { GameObject::create(name)->add_component<Marker>(); };
        };
        world.scenes().register_scene({"Menu", 1, one("menu-root"), {}});
        // The steps capture this, which stays valid because the world holding them is a member of
        // the same fixture.
        world.scenes().register_scene({"Level", 2, one("level-root"),
                                       {[this] { ++prepared; }, [this] { ++prepared; }, [this] { ++prepared; }}});
        world.scenes().register_scene({"Controller", 9, one("controls"), {}});
    }
};

}  // namespace

TEST_F(Scenes, SingleLoadHappensAtTheEndOfTheFrameAndReplacesEverythingButSurvivors) {
    world.scenes().load_scene_now("Menu");
    auto* keeper = GameObject::create("keeper");
    world.dont_destroy_on_load(keeper);
    // A Ref turns false once its object is destroyed, so it can be tested after the unload, where
    // a raw pointer would dangle.
    Ref<GameObject> menu(world.find("menu-root"));
    ASSERT_TRUE(menu);

    // True means only that the request was accepted; the swap waits for the step.
    EXPECT_TRUE(world.scenes().load_scene("Level"));
    EXPECT_TRUE(menu);  // not before the frame ends
    world.step(1.0 / 60);
    EXPECT_FALSE(menu);
    EXPECT_NE(world.find("level-root"), nullptr);
    EXPECT_NE(world.find("keeper"), nullptr);
    EXPECT_EQ(world.scenes().active_scene().name, "Level");
    EXPECT_EQ(world.scenes().active_scene().build_index, 2);
}

TEST_F(Scenes, AdditiveLoadKeepsTheOpenScenes) {
    world.scenes().load_scene_now("Level");
    world.scenes().load_scene("Controller", LoadSceneMode::Additive);
    world.step(1.0 / 60);
    EXPECT_NE(world.find("level-root"), nullptr);
    EXPECT_NE(world.find("controls"), nullptr);
    EXPECT_EQ(world.scenes().loaded_scenes().size(), 2u);
    // An additive load leaves the active scene as it was, so "Level" keeps that role although
    // "Controller" came later.
    EXPECT_EQ(world.scenes().active_scene().name, "Level");
}

TEST_F(Scenes, BackgroundLoadReportsProgressAndHoldsAtNinetyPercent) {
    world.scenes().load_scene_now("Menu");
    auto op = world.scenes().load_scene_async("Level");
    ASSERT_TRUE(op);
    // Cleared before the first step, so the load has no frame in which it could activate by
    // itself.
    op->allow_scene_activation = false;
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        world.step(1.0 / 60);
        seen.push_back(op->progress());
    }
    // One preparation step runs per frame and the three share the first 0.9: 0.3 after one frame,
    // 0.6 after two, 0.9 from the third on.
    EXPECT_NEAR(seen[0], 0.3f, 1e-5);
    EXPECT_NEAR(seen[1], 0.6f, 1e-5);
    EXPECT_NEAR(seen[5], 0.9f, 1e-5);
    EXPECT_EQ(prepared, 3);
    EXPECT_FALSE(op->is_done());
    EXPECT_NE(world.find("menu-root"), nullptr);

    op->allow_scene_activation = true;
    world.step(1.0 / 60);
    EXPECT_TRUE(op->is_done());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(world.find("menu-root"), nullptr);
    EXPECT_NE(world.find("level-root"), nullptr);
}

TEST_F(Scenes, ReloadRebuildsTheActiveSceneAndResetsTimeSinceLoad) {
    world.scenes().load_scene_now("Level");
    world.run_frames(60);
    EXPECT_NEAR(world.clock().time_since_level_load(), 1.0, 1e-6);
    Ref<GameObject> first(world.find("level-root"));
    world.scenes().reload_active_scene();
    world.step(1.0 / 60);
    EXPECT_FALSE(first);
    EXPECT_NE(world.find("level-root"), nullptr);
    // The swap comes at the end of the step, after the clock has advanced, so the new scene reads
    // 0 and not 1/60.
    EXPECT_NEAR(world.clock().time_since_level_load(), 0.0, 1e-6);
    // One awake from the first load and one from the reload.
    EXPECT_EQ(Marker::awakes, 2);
}

TEST_F(Scenes, UnknownScenesAreRefusedWithAClearLine) {
    log::Capture cap;
    EXPECT_FALSE(world.scenes().load_scene("Nowhere"));
    // An int looks a scene up by build index, and only 1, 2 and 9 are registered.
    EXPECT_FALSE(world.scenes().load_scene(42));
    EXPECT_EQ(world.scenes().load_scene_async("Nowhere"), nullptr);
    EXPECT_EQ(cap.count(log::Level::Error), 3);
    world.step(1.0 / 60);
}

namespace {
// Takes a partner down with it, as a zombie removes its props.
struct TakesPartner : Behaviour {
    // Held as a Ref so that on_destroy can see whether the partner has already gone.
    Ref<GameObject> partner;
    void on_destroy() override {
        if (partner) World::current().destroy(partner.get());
    }
};
}  // namespace

TEST_F(Scenes, DestroyAskedForDuringAnUnloadDoesNotTouchTheFreedObject) {
    world.scenes().register_scene({"Pair", 5,
                                   [](const Scene&) {
                                       auto* a = GameObject::create("a");
                                       auto* b = GameObject::create("b");
                                       a->add_component<TakesPartner>()->partner = b;
                                   },
                                   {}});
    world.scenes().load_scene_now("Pair");
    world.scenes().load_scene("Menu");
    world.step(1.0 / 60);  // the unload frees b while a's on_destroy has queued it
    // A second frame gives a destroy queued during the unload its chance to run after b has been
    // freed.
    world.step(1.0 / 60);
    EXPECT_NE(world.find("menu-root"), nullptr);
    EXPECT_EQ(world.find("b"), nullptr);
}
