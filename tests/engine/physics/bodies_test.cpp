// Rigid bodies: gravity, forces, explosions, kinematic switching, layers.

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Adds no members of its own; the World and the log switch come from PhysicsTest, and googletest
// builds a new fixture object for each test.
class Bodies : public PhysicsTest {};

// The drop is 5 m to the resting height, so the first check happens in mid-air and the second long
// after landing.
TEST_F(Bodies, FallsUnderGravityAndRestsOnTheFloor) {
    floor_at(0.0f);
    GameObject* b = ball("ball", Vec3(0, 5.5f, 0), 0.5f);
    world.run_frames(30);  // 0.5 s of game time: 25 steps
    float fallen = 5.5f - b->transform()->position().y;
    // The ideal fall is 0.5 * 9.81 * 0.5^2 = 1.23 m. Steps of 0.02 s that update speed before
    // position give 9.81 * 0.0004 * (1 + ... + 25) = 1.28 m, so the tolerance of 0.1 has to cover
    // the integrator as well.
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_LT(b->get_component<Rigidbody>()->velocity().y, -4.0f);
    world.run_frames(180);
    EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.03f) << "resting on the floor, not in it";
    EXPECT_NEAR(b->get_component<Rigidbody>()->velocity().y, 0.0f, 0.05f);
}

TEST_F(Bodies, StaticMovedByGameplayCatchesWhatFallsOnItsNewSpot) {
    // The physics step keeps a static's bounds: only a move by gameplay refreshes them.
    floor_at(0.0f);
    GameObject* shelf = box("shelf", Vec3(-10, 2.5f, 0), Vec3(2, 1, 2));  // top at y = 3
    // Time passes at the old spot first, so the later move changes a static that the simulation
    // already knows.
    world.run_frames(30);
    shelf->transform()->set_position(Vec3(10, 2.5f, 0));
    GameObject* b = ball("ball", Vec3(10, 6, 0), 0.5f);
    GameObject* b2 = ball("ball2", Vec3(-10, 6, 0), 0.5f);
    world.run_frames(120);
    // Shelf top 3 plus radius 0.5 gives the ball's centre. The other ball proves the reverse:
    // stale bounds at x = -10 would hold it up.
    EXPECT_NEAR(b->transform()->position().y, 3.5f, 0.05f) << "rests on the moved shelf";
    EXPECT_NEAR(b2->transform()->position().y, 0.5f, 0.05f) << "falls through where the shelf was";
}

TEST_F(Bodies, NoStepWhileTimeScaleIsZero) {
    GameObject* b = ball("ball", Vec3(0, 10, 0), 0.5f);
    auto& ps = world.system<PhysicsSystem>();
    world.clock().set_time_scale(0.0f);
    // The counter runs from the world's start, so the checks compare against this value and not
    // against zero.
    std::uint64_t before = ps.steps_taken();
    world.run_frames(60);
    EXPECT_EQ(ps.steps_taken(), before);
    EXPECT_FLOAT_EQ(b->transform()->position().y, 10.0f);
    world.clock().set_time_scale(1.0f);
    world.run_frames(60);
    // 60 frames of 1/60 s are one second, or 50 steps of 0.02 s. An exact match also shows that
    // the paused frames left no backlog to catch up on.
    EXPECT_EQ(ps.steps_taken(), before + 50) << "50 Hz of game time";
    EXPECT_LT(b->transform()->position().y, 9.0f);
}

TEST_F(Bodies, KinematicFollowsItsTransformAndFallsOnceMadeDynamic) {
    GameObject* limb = ball("limb", Vec3(0, 5, 0), 0.3f);
    auto* rb = limb->get_component<Rigidbody>();
    rb->set_is_kinematic(true);
    world.run_frames(30);
    EXPECT_FLOAT_EQ(limb->transform()->position().y, 5.0f);
    rb->add_force(Vec3(0, 0, 1000), ForceMode::Impulse);  // ignored while kinematic
    limb->transform()->set_position(Vec3(2, 5, 0));       // the animation moves it
    world.run_frames(5);
    EXPECT_FLOAT_EQ(limb->transform()->position().x, 2.0f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(2, 0, 0), Vec3(0, 1, 0), hit));
    // The ray starts at y = 0 under x = 2 and meets the bottom of the ball at 5 - 0.3 = 4.7, so
    // the collider has followed the transform and not just the drawn object.
    EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);

    rb->set_is_kinematic(false);  // ragdoll
    world.run_frames(30);
    EXPECT_LT(limb->transform()->position().y, 4.0f);
    // An impulse of 1000 kept back and released on the switch would throw the limb far along z.
    // Staying at zero shows that it was dropped.
    EXPECT_NEAR(limb->transform()->position().z, 0.0f, 1e-3f);
}

TEST_F(Bodies, RigidbodyAddedAtRunTimeTakesOverTheCollider) {
    GameObject* part = box("part", Vec3(0, 5, 0), Vec3(0.5f));
    world.run_frames(5);
    EXPECT_FLOAT_EQ(part->transform()->position().y, 5.0f);
    auto* rb = part->add_component<Rigidbody>();
    rb->add_relative_force(Vec3(0, -150, 0), ForceMode::Impulse);  // as a ragdoll push does
    // The speed is readable before a step has run. An impulse of 150 giving 150 m/s means the new
    // body weighs 1 kg, and as the part is unrotated its local down is world down.
    EXPECT_NEAR(rb->velocity().y, -150.0f, 1e-3f);
    world.run_frames(3);
    // Three frames last 0.05 s and hold at least two steps, or 6 m of travel at 150 m/s, well past
    // the 2 m asked for.
    EXPECT_LT(part->transform()->position().y, 3.0f);
}

// One row of the force table: the push is applied once, and expect_vx is the speed along x after a
// single step of 0.02 s.
struct ModeCase {
    ForceMode mode;
    float mass;
    Vec3 push;
    float expect_vx;
};

TEST_F(Bodies, ForceModes) {
    // Without gravity the push is the one source of speed.
    Physics::set_gravity(Vec3(0));
    const ModeCase cases[] = {
        {ForceMode::Impulse, 2.0f, Vec3(10, 0, 0), 5.0f},
        {ForceMode::VelocityChange, 2.0f, Vec3(3, 0, 0), 3.0f},
        {ForceMode::Force, 2.0f, Vec3(100, 0, 0), 1.0f},        // 100 N / 2 kg for one 0.02 s step
        {ForceMode::Acceleration, 2.0f, Vec3(100, 0, 0), 2.0f},  // 100 m/s^2 for 0.02 s
    };
    for (const auto& c : cases) {
        GameObject* g = ball("b", Vec3(0, 0, 0), 0.5f, c.mass);
        auto* rb = g->get_component<Rigidbody>();
        rb->add_force(c.push, c.mode);
        // Stepping by hand gives exactly one step of known length. Force and Acceleration act over
        // that step, so a frame, which may hold no step, would make their result uncertain.
        world.system<PhysicsSystem>().step(0.02f);
        EXPECT_NEAR(rb->velocity().x, c.expect_vx, 1e-3f) << static_cast<int>(c.mode);
        // The next ball is created at the same point, so this one has to be gone at once or the
        // two would overlap and push each other apart.
        world.destroy_immediate(g);
    }
    // Relative force follows the object's axes: yaw 90 turns local forward to world right.
    GameObject* g = ball("turned", Vec3(0), 0.5f, 1.0f);
    g->transform()->set_rotation(math::euler(0, 90, 0));
    g->get_component<Rigidbody>()->add_relative_force(Vec3(0, 0, 4), ForceMode::VelocityChange);
    // No step is run here: a velocity change shows up as soon as it is applied.
    EXPECT_NEAR(g->get_component<Rigidbody>()->velocity().x, 4.0f, 1e-3f);
    EXPECT_NEAR(g->get_component<Rigidbody>()->velocity().z, 0.0f, 1e-3f);
}

TEST_F(Bodies, TorqueSpinsUnlessRotationIsFrozen) {
    Physics::set_gravity(Vec3(0));
    GameObject* a = ball("a", Vec3(0), 0.5f);
    GameObject* b = ball("b", Vec3(5, 0, 0), 0.5f);
    // Frozen before the torque arrives, so the same impulse goes to two bodies that differ in this
    // setting alone.
    b->get_component<Rigidbody>()->set_freeze_rotation(true);
    for (GameObject* g : {a, b}) g->get_component<Rigidbody>()->add_torque(Vec3(0, 10, 0), ForceMode::Impulse);
    world.run_frames(10);
    // A solid 1 kg sphere of radius 0.5 has an inertia of 0.4 * 1 * 0.25 = 0.1, so an impulse of
    // 10 asks for about 100 rad/s. The bound of 10 leaves wide room for damping or a speed limit.
    EXPECT_GT(a->get_component<Rigidbody>()->angular_velocity().y, 10.0f);
    EXPECT_GT(math::angle(a->transform()->rotation(), math::identity()), 5.0f);
    EXPECT_NEAR(b->get_component<Rigidbody>()->angular_velocity().y, 0.0f, 1e-4f);
    EXPECT_NEAR(math::angle(b->transform()->rotation(), math::identity()), 0.0f, 1e-3f);
    // Forces at an off-centre point spin too.
    GameObject* c = ball("c", Vec3(10, 0, 0), 0.5f);
    c->get_component<Rigidbody>()->add_force_at_position(Vec3(0, 0, 5), Vec3(10.5f, 0, 0), ForceMode::Impulse);
    // The lever arm is 0.5 m along x and the push 5 along z, a torque of -2.5 about y. The sign is
    // negative, hence fabs.
    EXPECT_GT(std::fabs(c->get_component<Rigidbody>()->angular_velocity().y), 1.0f);
}

TEST_F(Bodies, ExplosionPushesAwayWithLiftAndSparesBodiesOutsideTheRadius) {
    Physics::set_gravity(Vec3(0));
    GameObject* near_right = ball("near_right", Vec3(1, 0, 0), 0.3f);
    GameObject* far_left = ball("far_left", Vec3(-3, 0, 0), 0.3f);
    // The near side of this ball is at 6 - 0.3 = 5.7 m, beyond the radius of 5 passed below.
    GameObject* outside = ball("outside", Vec3(0, 0, 6), 0.3f);
    for (GameObject* g : {near_right, far_left, outside})
        g->get_component<Rigidbody>()->add_explosion_force(200, Vec3(0), 5, 3, ForceMode::Impulse);
    // Read before a step runs, so these are the bare results of the push on bodies of 1 kg.
    Vec3 vn = near_right->get_component<Rigidbody>()->velocity();
    Vec3 vf = far_left->get_component<Rigidbody>()->velocity();
    EXPECT_GT(vn.x, 0.0f);
    EXPECT_LT(vf.x, 0.0f);
    EXPECT_GT(vn.y, 0.0f) << "the upward modifier lifts";
    EXPECT_GT(vf.y, 0.0f);
    // The ball at 3 m gets 1 - 3/5 = 0.4 of the push against 0.8 at 1 m. The full length is
    // compared because the lift turns the push out of the horizontal.
    EXPECT_GT(glm::length(vn), glm::length(vf)) << "weaker with distance";
    // Falloff is linear: at 1 m of 5 the push is 0.8 of full.
    EXPECT_NEAR(glm::length(vn), 200.0f * 0.8f, 0.5f);
    EXPECT_EQ(outside->get_component<Rigidbody>()->velocity(), Vec3(0));
    world.run_frames(5);
    EXPECT_EQ(outside->transform()->position(), Vec3(0, 0, 6));
}

TEST_F(Bodies, CompoundOfChildCollidersMovesTogether) {
    floor_at(0.0f);
    GameObject* crate = GameObject::create("crate");
    crate->transform()->set_position(Vec3(0, 3, 0));
    // The crate has a body but no collider; its whole shape comes from the two children added
    // below.
    crate->add_component<Rigidbody>();
    GameObject* left = GameObject::create("left", crate->transform());
    left->transform()->set_local_position(Vec3(-1, 0, 0));
    left->add_component<BoxCollider>()->set_size(Vec3(0.5f));
    GameObject* right = GameObject::create("right", crate->transform());
    right->transform()->set_local_position(Vec3(1, 0, 0));
    right->add_component<BoxCollider>()->set_size(Vec3(0.5f));
    world.run_frames(180);
    // A half-height of 0.25 is where a level crate comes to rest. Both sides at that height show
    // that it did not tip, and the spacing below that the parts kept their places.
    EXPECT_NEAR(left->transform()->position().y, 0.25f, 0.05f);
    EXPECT_NEAR(right->transform()->position().y, 0.25f, 0.05f);
    EXPECT_NEAR(right->transform()->position().x - left->transform()->position().x, 2.0f, 1e-3f);
}

TEST_F(Bodies, IgnoredLayerPairsPassThrough) {
    floor_at(0.0f, 9);
    GameObject* ghost = ball("ghost", Vec3(0, 2, 0), 0.5f);
    ghost->set_layer(8);
    GameObject* solid = ball("solid", Vec3(3, 2, 0), 0.5f);
    Physics::ignore_layer_collision(8, 9);
    // Asked with the layers swapped, because the rule belongs to the pair and not to an order.
    EXPECT_TRUE(Physics::get_ignore_layer_collision(9, 8));
    world.run_frames(90);
    // 1.5 s of free fall covers about 11 m, so the ghost is far below the floor, while the ball on
    // the default layer rests.
    EXPECT_LT(ghost->transform()->position().y, -1.0f);
    EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.05f);
    // Switching the pair back on applies to new contacts.
    Physics::ignore_layer_collision(8, 9, false);
    ghost->transform()->set_position(Vec3(0, 2, 0));
    // Without this the ghost would keep the speed of its long fall and hit the floor at some 15
    // m/s.
    ghost->get_component<Rigidbody>()->set_velocity(Vec3(0));
    world.run_frames(90);
    EXPECT_NEAR(ghost->transform()->position().y, 0.5f, 0.05f);
}

TEST_F(Bodies, NoGravityDragAndSleep) {
    floor_at(0.0f);
    GameObject* floaty = ball("floaty", Vec3(0, 5, 0), 0.5f);
    auto* rb = floaty->get_component<Rigidbody>();
    rb->set_use_gravity(false);
    rb->set_drag(5.0f);
    rb->set_velocity(Vec3(10, 0, 0));
    world.run_frames(60);
    EXPECT_FLOAT_EQ(floaty->transform()->position().y, 5.0f);
    // Decay at a rate of 5 per second leaves about e^-5 = 0.7 % after one second, or 0.07 m/s,
    // against a bound of 0.5.
    EXPECT_LT(rb->velocity().x, 10.0f * 0.05f) << "drag slows it";
    GameObject* rest = ball("rest", Vec3(5, 0.5f, 0), 0.5f);
    world.run_frames(300);
    EXPECT_TRUE(rest->get_component<Rigidbody>()->is_sleeping());
    // The push must wake the body itself, since Bullet does not move a sleeping one.
    rest->get_component<Rigidbody>()->add_force(Vec3(0, 5, 0), ForceMode::Impulse);
    EXPECT_FALSE(rest->get_component<Rigidbody>()->is_sleeping());
}

}  // namespace
}  // namespace physics_test
