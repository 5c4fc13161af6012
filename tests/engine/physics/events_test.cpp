// Contact and trigger events reach the behaviours of both objects.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Keeps what it was told for the test to read later. Contacts are copied, and the trigger lists
// hold names instead of pointers, so the lists stay readable when the other object is gone.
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
    // Two of the same type on one object, to show that the event goes to both and does not stop at
    // the first.
    auto* second = b->add_component<Recorder>();
    world.run_frames(240);  // falls, bounces a little, rests for seconds
    // ASSERT and not EXPECT, because the entries are indexed below and an empty list would be read
    // out of bounds.
    ASSERT_EQ(ball_rec->hits.size(), 1u);
    ASSERT_EQ(floor_rec->hits.size(), 1u);
    EXPECT_EQ(second->hits.size(), 1u) << "every behaviour on the object";
    const Collision& on_ball = ball_rec->hits[0];
    EXPECT_EQ(on_ball.collider, floor->get_component<Collider>());
    // The floor has a collider but no Rigidbody, so the ball is told of none. The floor's own
    // record names the ball's body.
    EXPECT_EQ(on_ball.rigidbody, nullptr);
    EXPECT_EQ(on_ball.game_object, floor);
    // The normal points towards the object that receives the event, so it is up for the ball and
    // down for the floor.
    EXPECT_GT(on_ball.normal.y, 0.9f) << "from the floor towards the ball";
    // From y = 2 to 0.5 the ball drops 1.5 m and arrives at about 5.4 m/s. The sign is that of the
    // receiver's motion as seen from the other object.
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
    // Six m/s upwards gives about 1.2 s in the air. The contact has to end in that time for the
    // landing to count as a new one, and 150 frames leave room for it to settle.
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
    // A Ref and not a raw pointer: it tests false once the component is gone, where a raw pointer
    // would dangle.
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
    // The ball touches the zone when its centre is at 5.5 + 0.25 = 5.75, after 2.25 m of fall or
    // about 0.7 s, so within these 60 frames.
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
    // Asked again at the end, so that a second enter on the way through would be noticed.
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
        // 0.1 m a frame makes 6 m in total, through the zone at z = 2.5 to 3.5 and out behind it.
        // The downward part keeps the capsule on the floor.
        cc->move(Vec3(0, -0.1f, 0.1f));
        world.run_frames(1);
    }
    EXPECT_GT(player->transform()->position().z, 5.0f) << "a trigger does not block";
    EXPECT_EQ(zone_rec->enters, std::vector<std::string>{"player"});
    // The player has no Rigidbody; the controller alone is enough for the event to reach both
    // sides.
    EXPECT_EQ(player_rec->enters, std::vector<std::string>{"zone"});
    EXPECT_EQ(zone_rec->exits, std::vector<std::string>{"player"});
}

TEST_F(Events, DeactivatedObjectsLeaveTheSimulation) {
    floor_at(0.0f);
    GameObject* b = ball("ball", Vec3(0, 3, 0), 0.5f);
    b->set_active(false);
    world.run_frames(60);
    // An exact comparison, since an inactive ball must not move at all in that second.
    EXPECT_FLOAT_EQ(b->transform()->position().y, 3.0f);
    b->set_active(true);
    world.run_frames(120);
    EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.05f);
    world.destroy(b);
    world.run_frames(2);
    // The one that remains is the floor: a collider without a Rigidbody counts as a body too.
    EXPECT_EQ(world.system<PhysicsSystem>().body_count(), 1);
}

TEST_F(Events, TriggerAgainstCompoundBodyPartsEntersAndExitsOnTheStepsItTouches) {
    // A side box as the player carries it, and a walking body of six parts passing it
    // sideways at several speeds, turning: each part enters and leaves on its own step.
    GameObject* side = box("side", Vec3(1.125f, 1.0f, 0.1f), Vec3(1.35f, 1.6f, 1.8f));
    side->get_component<BoxCollider>()->set_is_trigger(true);
    auto* rec = side->add_component<Recorder>();
    GameObject* body = GameObject::create("body");
    body->add_component<Rigidbody>()->set_is_kinematic(true);
    // Parents first and places second, so the position given is relative to the body and the part
    // turns with it.
    auto part = [&](const char* name, Vec3 at) {
        GameObject* g = GameObject::create(name);
        g->transform()->set_parent(body->transform());
        g->transform()->set_local_position(at);
        return g;
    };
    auto* torso = part("torso", Vec3(0, 1.2f, 0))->add_component<BoxCollider>();
    torso->set_size(Vec3(0.5f, 0.6f, 0.3f));
    part("head", Vec3(0, 1.7f, 0))->add_component<SphereCollider>()->set_radius(0.15f);
    for (auto [name, x] : {std::pair{"arm_l", -0.35f}, std::pair{"arm_r", 0.35f}}) {
        auto* c = part(name, Vec3(x, 1.2f, 0.1f))->add_component<CapsuleCollider>();
        c->set_radius(0.08f);
        c->set_height(0.6f);
    }
    for (auto [name, x] : {std::pair{"leg_l", -0.12f}, std::pair{"leg_r", 0.12f}}) {
        auto* c = part(name, Vec3(x, 0.45f, 0))->add_component<CapsuleCollider>();
        c->set_radius(0.1f);
        c->set_height(0.9f);
    }
    std::vector<std::string> log;
    // How far each list has been copied to the log. The recorder's lists just grow, so what lies
    // beyond these marks is new.
    std::size_t seen_in = 0, seen_out = 0;
    // Writes new events as frame number, + or -, and name: "139+arm_r" is arm_r entering on frame
    // 139. In one frame the enters are written before the exits.
    auto note = [&](int step) {
        for (; seen_in < rec->enters.size(); ++seen_in) log.push_back(std::to_string(step) + "+" + rec->enters[seen_in]);
        for (; seen_out < rec->exits.size(); ++seen_out) log.push_back(std::to_string(step) + "-" + rec->exits[seen_out]);
    };
    // Runs on through both directions and the three speeds, so a number in the log belongs to one
    // moment of the whole test. It counts calls of run_frames(1).
    int step = 0;
    for (float speed : {0.013f, 0.031f, 0.0071f}) {
        for (float x = 4.0f; x > -1.0f; x -= speed, ++step) {
            body->transform()->set_position(Vec3(x, 0.0f, 0.3f + 0.2f * std::sin(step * 0.05f)));
            // The turn and the sway depend on the step number, so each pass meets the box at
            // different angles.
            body->transform()->set_rotation(math::angle_axis(step * 1.2f, Vec3(0, 1, 0)));
            world.run_frames(1);
            note(step);
        }
        // The way back sets no rotation: the body keeps the angle it had at the end of the way in
        // and moves in a straight line.
        for (float x = -1.0f; x < 4.0f; x += speed, ++step) {
            body->transform()->set_position(Vec3(x, 0.0f, 0.3f));
            world.run_frames(1);
            note(step);
        }
    }
    std::string all;
    for (auto& e : log) all += e + " ";
    // Frame numbers and order are both compared. Six passes with six enters and six exits each
    // give 72 entries. Changing a speed, a size, a start position or the order in which the parts
    // are made moves the numbers. The loop above leaves a space after the last entry, and the
    // expected text has it as well.
    EXPECT_EQ(all,
              "139+arm_r 151+torso 153+leg_r 158+head 170+leg_l 181+arm_l 259-arm_l 275-leg_l 285-head 292-leg_r 295-torso 308-arm_r 478+arm_l 482+torso 485+head 487+leg_l 488+arm_r 491+leg_r 595-arm_l 607-arm_r 608-leg_l 613-head 613-leg_r 616-torso 835+torso 835+arm_l 837+head 837+leg_l 839+arm_r 839+leg_r 877-arm_l 885-leg_l 890-head 893-leg_r 895-torso 899-arm_r 967+arm_r 970+torso 973+leg_r 974+head 979+leg_l 985+arm_l 1015-arm_r 1024-leg_r 1028-head 1030-leg_l 1033-torso 1033-arm_l 1345+arm_r 1365+torso 1375+leg_r 1383+head 1399+leg_l 1403+arm_l 1599-arm_r 1603-leg_r 1616-head 1627-leg_l 1635-torso 1655-arm_l 1943+arm_r 1969+torso 1972+leg_r 1983+head 2006+leg_l 2042+arm_l 2157-arm_r 2192-leg_r 2215-head 2225-leg_l 2230-torso 2255-arm_l ");
}

}  // namespace
}  // namespace physics_test
