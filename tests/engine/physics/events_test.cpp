// Contact and trigger events reach the behaviours of both objects.

#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

struct Recorder : Behaviour {
    std::vector<Collision> hits;
    std::vector<std::string> enters, exits;
    void on_collision_enter(const Collision& c) override { hits.push_back(c); }
    void on_trigger_enter(Collider& other) override { enters.push_back(other.game_object()->name()); }
    void on_trigger_exit(Collider& other) override { exits.push_back(other.game_object()->name()); }
};

class Events : public PhysicsTest {};

TEST_F(Events, ContactEnterFiresOnceOnBothObjects) {
    GameObject* floor = floor_at(0.0f);
    auto* floor_rec = floor->add_component<Recorder>();
    GameObject* b = ball("ball", Vec3(0, 2, 0), 0.5f);
    auto* ball_rec = b->add_component<Recorder>();
    auto* second = b->add_component<Recorder>();
    world.run_frames(240);  // falls, bounces a little, rests for seconds
    ASSERT_EQ(ball_rec->hits.size(), 1u);
    ASSERT_EQ(floor_rec->hits.size(), 1u);
    EXPECT_EQ(second->hits.size(), 1u) << "every behaviour on the object";
    const Collision& on_ball = ball_rec->hits[0];
    EXPECT_EQ(on_ball.collider, floor->get_component<Collider>());
    EXPECT_EQ(on_ball.rigidbody, nullptr);
    EXPECT_EQ(on_ball.game_object, floor);
    EXPECT_GT(on_ball.normal.y, 0.9f) << "from the floor towards the ball";
    EXPECT_LT(on_ball.relative_velocity.y, -3.0f) << "the ball was falling onto it";
    EXPECT_NEAR(on_ball.point.y, 0.0f, 0.05f);
    const Collision& on_floor = floor_rec->hits[0];
    EXPECT_EQ(on_floor.collider, b->get_component<Collider>());
    EXPECT_EQ(on_floor.rigidbody, b->get_component<Rigidbody>());
    EXPECT_LT(on_floor.normal.y, -0.9f);
}

TEST_F(Events, ContactAgainAfterLeavingAndHandlersMayDestroy) {
    floor_at(0.0f);
    GameObject* b = ball("ball", Vec3(0, 1, 0), 0.5f);
    auto* rec = b->add_component<Recorder>();
    world.run_frames(120);
    ASSERT_EQ(rec->hits.size(), 1u);
    b->get_component<Rigidbody>()->set_velocity(Vec3(0, 6, 0));  // thrown up, lands again
    world.run_frames(150);
    EXPECT_EQ(rec->hits.size(), 2u);

    // An arrow that destroys itself on its first contact.
    struct Arrow : Behaviour {
        int hits = 0;
        void on_collision_enter(const Collision&) override {
            ++hits;
            destroy(game_object());
        }
    };
    GameObject* arrow = ball("arrow", Vec3(3, 1, 0), 0.1f);
    Ref<Arrow> ar = arrow->add_component<Arrow>();
    world.run_frames(60);
    EXPECT_FALSE(ar);
}

TEST_F(Events, TriggerEnterAndExit) {
    GameObject* zone = box("zone", Vec3(0, 5, 0), Vec3(2, 1, 2));
    zone->get_component<BoxCollider>()->set_is_trigger(true);
    auto* zone_rec = zone->add_component<Recorder>();
    GameObject* b = ball("ball", Vec3(0, 8, 0), 0.25f);
    auto* ball_rec = b->add_component<Recorder>();
    world.run_frames(60);  // falls into the zone
    ASSERT_EQ(zone_rec->enters.size(), 1u);
    EXPECT_EQ(zone_rec->enters[0], "ball");
    ASSERT_EQ(ball_rec->enters.size(), 1u);
    EXPECT_EQ(ball_rec->enters[0], "zone");
    EXPECT_TRUE(ball_rec->hits.empty()) << "a trigger is not a contact";
    world.run_frames(60);  // and out through the bottom
    EXPECT_LT(b->transform()->position().y, 4.0f) << "no contact response";
    EXPECT_EQ(zone_rec->exits, std::vector<std::string>{"ball"});
    EXPECT_EQ(ball_rec->exits, std::vector<std::string>{"zone"});
    EXPECT_EQ(zone_rec->enters.size(), 1u);
}

TEST_F(Events, ControllerEntersStaticTrigger) {
    // The player walks into a zone: a kinematic capsule meets a static trigger.
    floor_at(0.0f);
    GameObject* zone = box("zone", Vec3(0, 1, 3), Vec3(2, 2, 1));
    zone->get_component<BoxCollider>()->set_is_trigger(true);
    auto* zone_rec = zone->add_component<Recorder>();
    GameObject* player = GameObject::create("player");
    player->set_tag("Player");
    auto* cc = player->add_component<CharacterController>();
    cc->set_center(Vec3(0, 1, 0));
    auto* player_rec = player->add_component<Recorder>();
    for (int i = 0; i < 60; ++i) {
        cc->move(Vec3(0, -0.1f, 0.1f));
        world.run_frames(1);
    }
    EXPECT_GT(player->transform()->position().z, 5.0f) << "a trigger does not block";
    EXPECT_EQ(zone_rec->enters, std::vector<std::string>{"player"});
    EXPECT_EQ(player_rec->enters, std::vector<std::string>{"zone"});
    EXPECT_EQ(zone_rec->exits, std::vector<std::string>{"player"});
}

TEST_F(Events, DeactivatedObjectsLeaveTheSimulation) {
    floor_at(0.0f);
    GameObject* b = ball("ball", Vec3(0, 3, 0), 0.5f);
    b->set_active(false);
    world.run_frames(60);
    EXPECT_FLOAT_EQ(b->transform()->position().y, 3.0f);
    b->set_active(true);
    world.run_frames(120);
    EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.05f);
    world.destroy(b);
    world.run_frames(2);
    EXPECT_EQ(world.system<PhysicsSystem>().body_count(), 1);
}

}  // namespace
}  // namespace physics_test
