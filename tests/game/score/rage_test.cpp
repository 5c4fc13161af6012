/*
 * Drives RageMode_Script through whole rages in a small world: a player, a camera below it with an
 * aim object, and two buttons pressed as a finger would press them. SetUp wires the references by
 * hand and then runs one frame. make_available lowers the health until the buttons open; run_rage
 * presses one and measures the rage on the real clock, which moves on even while game time stands
 * still. Each test gets a fresh world and log.
 */
#include <gtest/gtest.h>

#include "content/zombies/zombie_prefabs.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/graphic.h"
#include "game/mission/RageMode_Script.h"
#include "game/player/camerarotate.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "game/zombies/Enmy_Stats_Script.h"

namespace {

// Presses the button as a finger at its centre would: "" when it clicked, else why not.
std::string finger(engine::Button* b) {
    // Going through the UI system means that a hidden, covered or disabled button gives a reason
    // instead of a click, which calling its handler directly would not show.
    return b ? engine::World::current().system<engine::UiSystem>().finger_click(*b) : "no button";
}


struct RageTest : ::testing::Test {
    engine::World world;
    engine::log::Capture log;
    RageMode_Script* rage = nullptr;
    playercontroller* pc = nullptr;
    engine::Button* left = nullptr;
    engine::Button* right = nullptr;

    void SetUp() override {
        engine::log::set_terminal(false);
        engine::GameObject* player = engine::GameObject::create("Player");
        pc = player->add_component<playercontroller>();
        // With a maximum of 100, the half health that opens rage is 50.
        pc->maxhitpoints = pc->hitpoints = 100.0f;
        player->add_component<playerrotate>();
        engine::GameObject* cam = engine::GameObject::create("Camera", player->transform());
        cam->add_component<camerarotate>();
        engine::GameObject* aim = engine::GameObject::create("Aim", cam->transform());
        rage = aim->add_component<RageMode_Script>();
        rage->PlayerObj = player;
        rage->CameraObj = cam;
        // The rage's length in seconds once there is a zombie to look at.
        rage->FrezeTimeDelay = 10;
        // The two rage buttons on a canvas, one in each lower corner, for a finger to press.
        engine::GameObject* canvas = engine::GameObject::create("Canvas");
        canvas->add_component<engine::Canvas>();
        auto rage_button = [canvas](const char* name, engine::Anchor corner, engine::Vec2 at) {
            engine::GameObject* g = engine::GameObject::create(name, canvas->transform());
            g->add_component<engine::RectTransform>()->place(corner, at, engine::Vec2(80.0f));
            g->add_component<engine::Image>();
            return g->add_component<engine::Button>();
        };
        left = rage_button("RageL", engine::Anchor::BottomLeft, engine::Vec2(40.0f, 300.0f));
        right = rage_button("RageR", engine::Anchor::BottomRight, engine::Vec2(-40.0f, 300.0f));
        rage->RageLeftSetBTN = left;
        rage->RageRightSetBTN = right;
        for (int i = 0; i < 2; ++i) {
            rage->RageFiller[i] = engine::GameObject::create("Fill")->add_component<engine::Image>();
            rage->RageFiller[i]->set_fill_amount(0.0f);
            rage->RageTEXT[i] = engine::GameObject::create("Sign")->add_component<engine::Image>();
            rage->RageTEXT[i]->game_object()->set_active(false);
        }
        rage->RageTimeTXT = engine::GameObject::create("Timer")->add_component<engine::Text>();
        // The first frame comes after all references are set, so the script never starts with only
        // some of them.
        world.run_frames(1);
    }
    ~RageTest() override { engine::log::set_terminal(true); }
    // Frames until rage is over, measured in real time.
    void make_available() {
        // Exactly half is already enough. The two frames let the script notice it and enable the
        // buttons.
        pc->hitpoints = 50.0f;
        world.run_frames(2);
    }
    double run_rage() {
        make_available();
        // Unscaled time, because one test stops the game clock during the rage and scaled time
        // would then measure nothing. The loop gives up after 30 seconds if the rage never ends.
        const double t0 = world.clock().unscaled_time();
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(finger(left), "");
        while (rage->IsRageSystem && world.clock().unscaled_time() - t0 < 30.0) world.run_frames(1);
        return world.clock().unscaled_time() - t0;
    }
};

TEST_F(RageTest, MeterFillsAndRageOpensAtHalfHealth) {
    EXPECT_FALSE(left->interactable());
    pc->hitpoints = 60.0f;
    world.run_frames(60);
    // The meter is full at 50 lost points, so 40 lost make 40 / 50 = 0.8. Sixty frames give the
    // fill time to get there.
    EXPECT_NEAR(rage->RageFiller[0]->fill_amount(), 0.8f, 0.021f);
    EXPECT_FALSE(rage->ISRageAble);
    pc->hitpoints = 50.0f;
    world.run_frames(2);
    pc->hitpoints = 100.0f;  // healing leaves it available
    world.run_frames(2);
    EXPECT_TRUE(rage->ISRageAble);
    EXPECT_TRUE(left->interactable() && right->interactable());
    EXPECT_TRUE(rage->RageTEXT[0]->game_object()->active_self());
    // Once rage is open the sign takes the place of the meter.
    EXPECT_FALSE(rage->RageFiller[1]->game_object()->active_self());
}

TEST_F(RageTest, EndsAboutASecondLaterWithNoZombieInReach) {
    const double lasted = run_rage();
    // The empty search ends the rage after about 1.2 s, far short of the 10 set in SetUp.
    EXPECT_NEAR(lasted, 1.2, 0.05);
    EXPECT_TRUE(log.contains("No Zombies Found"));
    EXPECT_TRUE(rage->HasRaged);
    EXPECT_FALSE(left->game_object()->active_self());
    EXPECT_FALSE(right->game_object()->active_self());
    EXPECT_TRUE(rage->PlayerObj->get_component<playerrotate>()->enabled());
    EXPECT_FALSE(rage->RageTimeTXT->game_object()->active_self());
}

TEST_F(RageTest, LastsItsTimePlusAFifthInRealTimeEvenWhilePaused) {
    engine::GameObject* z = engine::instantiate(content::homeless_zombie(), engine::Vec3(0, 0, 8),
                                                engine::math::identity());
    // With its movement off, the zombie stays where it was placed and the view has a steady
    // target.
    z->get_component<EnmyMovement_Script>()->set_enabled(false);
    world.run_frames(1);
    // Stops game time for the whole rage. A timer on scaled time would never run out, and run_rage
    // would reach its limit of 30 seconds.
    world.clock().set_time_scale(0.0f);
    const double lasted = run_rage();
    world.clock().set_time_scale(1.0f);
    // The 10 seconds of FrezeTimeDelay plus 0.2.
    EXPECT_NEAR(lasted, 10.2, 0.05);
    EXPECT_TRUE(log.contains("Looking At Box"));
    // The camera must be back at its resting rotation, or the player would go on with a tilted
    // view.
    EXPECT_LT(engine::math::angle(rage->CameraObj->transform()->local_rotation(), engine::math::identity()), 0.01f);
}

TEST_F(RageTest, MovesOnOnlyAfterABulletKill) {
    engine::GameObject* a = engine::instantiate(content::homeless_zombie(), engine::Vec3(0, 0, 8), engine::math::identity());
    // One zombie stands along z and the other along x, so the larger part of the forward vector
    // tells which one is being looked at.
    engine::GameObject* b = engine::instantiate(content::homeless_zombie(), engine::Vec3(8, 0, 0), engine::math::identity());
    for (auto* z : {a, b}) z->get_component<EnmyMovement_Script>()->set_enabled(false);
    world.run_frames(1);
    make_available();
    ASSERT_EQ(finger(left), "");
    // Time for the view to finish turning before its direction is read.
    world.run_frames(90);
    const engine::Vec3 f1 = rage->transform()->forward();
    EXPECT_GT(f1.z, 0.9f);  // turned to the first zombie
    // A grenade kill: the zombie dies and is untagged, but the view does not move on.
    a->transform()->find("Body")->game_object()->get_component<DismemberOnShot>()->OnShot_hit(150.0f, 0.0f);
    // As long a wait as the one after the bullet kill below, so a view that was going to move on
    // would have done so.
    world.run_frames(60);
    EXPECT_GT(rage->transform()->forward().z, 0.9f);
    rage->LastisKilled = true;  // what the firer sets after a bullet kill
    world.run_frames(60);
    EXPECT_GT(rage->transform()->forward().x, 0.9f);
}

}  // namespace
