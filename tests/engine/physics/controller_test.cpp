// The capsule mover: steps, walls, slides, landing, crouching.

#include <algorithm>

#include "tests/engine/physics/physics_fixture.h"

namespace physics_test {
namespace {

// Gives the tests a standard capsule, a loop that drives it, and its height read back. Moves go
// straight to the controller, and the world then runs a frame, so each test sees the state after
// both.
class Controller : public PhysicsTest {
protected:
    CharacterController* player(Vec3 feet) {
        GameObject* p = GameObject::create("player");
        p->transform()->set_position(feet);
        auto* cc = p->add_component<CharacterController>();
        cc->set_height(2.0f);
        cc->set_radius(0.5f);
        // Half the height up, so the capsule spans 0 to 2 m above the transform and the
        // transform's position is the feet.
        cc->set_center(Vec3(0, 1, 0));
        return cc;
    }
    // One frame of walking at `speed` m/s with gravity, as the player controller does it.
    void walk(CharacterController* cc, Vec3 speed, int frames, float* fall = nullptr) {
        // Fall speed starts anew with each call. A test that calls this for one frame at a time
        // therefore does not build up speed while airborne.
        float vy = 0.0f;
        for (int i = 0; i < frames; ++i) {
            float dt = 1.0f / 60.0f;
            // On the ground a steady -1 m/s presses the capsule down by 1/60 m a frame, which
            // keeps the floor within the reach of the move. In the air the speed grows by 9.81 /
            // 60 a frame.
            vy = cc->is_grounded() ? -1.0f : vy - 9.81f * dt;
            cc->move(Vec3(speed.x * dt, vy * dt, speed.z * dt));
            world.run_frames(1);
        }
        if (fall) *fall = vy;
    }
    float feet(CharacterController* cc) { return cc->transform()->position().y; }
};

TEST_F(Controller, StandsStillOnFlatGroundWithoutJitter) {
    floor_at(0.0f);
    auto* cc = player(Vec3(0, 0.5f, 0));
    walk(cc, Vec3(0), 60);
    ASSERT_TRUE(cc->is_grounded());
    // Starting values outside the range of real heights, so the first frame sets both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 120; ++i) {
        walk(cc, Vec3(0), 1);
        lo = std::min(lo, feet(cc));
        hi = std::max(hi, feet(cc));
        EXPECT_TRUE(cc->is_grounded());
    }
    EXPECT_LT(hi - lo, 1e-4f);
    EXPECT_NEAR(lo, cc->skin_width(), 0.02f) << "rests one skin above the floor";
    // Walking on the flat keeps it grounded every frame and at the same height.
    for (int i = 0; i < 60; ++i) {
        // One frame per call lets the height and the flag be checked after each move. Together the
        // 60 calls make one second, hence 4 m along x.
        walk(cc, Vec3(4, 0, 3), 1);
        EXPECT_TRUE(cc->is_grounded());
        EXPECT_NEAR(feet(cc), lo, 1e-3f);
    }
    EXPECT_NEAR(cc->transform()->position().x, 4.0f, 0.05f);
    EXPECT_NEAR(cc->velocity().z, 3.0f, 0.05f);
}

TEST_F(Controller, LandsFromAFallAndSetsGrounded) {
    floor_at(0.0f);
    auto* cc = player(Vec3(0, 6, 0));
    walk(cc, Vec3(0), 1);
    EXPECT_FALSE(cc->is_grounded());
    // A fall of 6 m takes about 1.1 s and 90 frames last 1.5 s, so the landing and some rest are
    // included.
    walk(cc, Vec3(0), 90);
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(feet(cc), cc->skin_width(), 0.02f);
    EXPECT_TRUE(cc->collision_flags() & CollisionBelow);
}

TEST_F(Controller, NoTunnellingThroughAThinFloorAtHighSpeed) {
    box("thin", Vec3(0, -0.05f, 0), Vec3(10, 0.1f, 10));
    auto* cc = player(Vec3(0, 40, 0));
    // 40 moves cover the 40 m to the floor, and the other 80 go on pushing down against a plate
    // just 0.1 m thick.
    for (int i = 0; i < 120; ++i) {
        cc->move(Vec3(0, -60.0f / 60.0f, 0));  // 60 m/s: a metre a frame
        world.run_frames(1);
    }
    EXPECT_GT(feet(cc), -0.01f);
    EXPECT_TRUE(cc->is_grounded());
}

// One obstacle: climbs says whether the capsule should end on top of it or be held at its face.
struct StepCase {
    const char* what;
    float step_height;
    bool climbs;
};

TEST_F(Controller, ClimbsSmallStepsAndIsBlockedByTallOnes) {
    const StepCase cases[] = {
        {"kerb of 0.1", 0.1f, true},
        {"stair of 0.25", 0.25f, true},
        {"ledge of 0.45", 0.45f, false},
        {"wall of 1.5", 1.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        floor_at(0.0f);
        // The step starts at z = 2 and runs 6 m.
        box("step", Vec3(0, c.step_height / 2, 5), Vec3(6, c.step_height, 6));
        auto* cc = player(Vec3(0, 0.1f, 0));
        // The table is built around this value: 0.1 and 0.25 lie below 0.3, 0.45 and 1.5 above.
        // Another default would make the expectations meaningless, so the test stops here.
        ASSERT_FLOAT_EQ(cc->step_offset(), 0.3f);
        walk(cc, Vec3(0, 0, 3), 120);
        float z = cc->transform()->position().z;
        if (c.climbs) {
            // Unhindered, 120 frames at 3 m/s cover 6 m. Past 4.5 the capsule is well onto the
            // step, which runs to z = 8.
            EXPECT_GT(z, 4.5f);
            EXPECT_NEAR(feet(cc), c.step_height + cc->skin_width(), 0.03f);
            EXPECT_TRUE(cc->is_grounded());
        } else {
            // The axis stops one radius before the face at z = 2, at 1.5 or a little less for the
            // skin.
            EXPECT_LT(z, 2.0f - 0.5f + 0.01f);
            EXPECT_GT(z, 2.0f - 0.5f - 0.2f) << "stops at it, not short of it";
            EXPECT_NEAR(feet(cc), cc->skin_width(), 0.03f);
            EXPECT_TRUE(cc->collision_flags() & CollisionSides);
        }
    }
}

TEST_F(Controller, SlidesAlongAWall) {
    floor_at(0.0f);
    box("wall", Vec3(0, 1.5f, 3), Vec3(20, 3, 1));  // face at z = 2.5
    auto* cc = player(Vec3(0, 0.1f, 0));
    walk(cc, Vec3(2, 0, 4), 90);  // diagonally into the wall
    Vec3 p = cc->transform()->position();
    EXPECT_NEAR(p.z, 2.0f - cc->skin_width(), 0.05f);
    // Two m/s for 1.5 s would be 3 m with no wall at all, so little of the sideways speed may be
    // lost.
    EXPECT_GT(p.x, 2.5f) << "kept moving along the wall";
    EXPECT_TRUE(cc->collision_flags() & CollisionSides);
    // The reported velocity is what the move achieved, not the 4 m/s that was asked for.
    EXPECT_NEAR(cc->velocity().z, 0.0f, 0.05f);
}

TEST_F(Controller, WalksUpGentleSlopesButNotSteepOnes) {
    for (float angle : {25.0f, 60.0f}) {
        SCOPED_TRACE(angle);
        World w;
        floor_at(0.0f);
        // A ramp rising along +z from z = 2.
        GameObject* ramp = box("ramp", Vec3(0), Vec3(6, 0.2f, 8));
        float rad = angle * math::kDeg2Rad;
        ramp->transform()->set_rotation(math::euler(-angle, 0, 0));
        // The centre lies half the length, 4 m, up the slope from the foot, less half the
        // thickness. This puts the low edge of the upper face at y = 0 and close to z = 2, so no
        // lip is left to climb. At 25 degrees the centre is at y = 1.60, z = 5.63.
        ramp->transform()->set_position(Vec3(0, 4.0f * std::sin(rad) - 0.1f * std::cos(rad), 2.0f + 4.0f * std::cos(rad)));
        auto* cc = player(Vec3(0, 0.1f, 0));
        walk(cc, Vec3(0, 0, 3), 90);
        // The expected outcome follows the controller's own limit and not a number repeated here.
        if (angle < cc->slope_limit()) {
            EXPECT_GT(feet(cc), 1.0f);
            EXPECT_TRUE(cc->is_grounded());
        } else {
            EXPECT_LT(feet(cc), 0.4f);
            EXPECT_LT(cc->transform()->position().z, 2.0f);
        }
    }
}

TEST_F(Controller, CrouchingShrinksTheCapsuleOthersSee) {
    floor_at(0.0f);
    auto* cc = player(Vec3(0, 0.1f, 0));
    walk(cc, Vec3(0), 30);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(-3, 1.6f, 0), Vec3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider, cc);
    cc->set_height(1.0f);
    // Height and centre are changed together: 0.5 - 1.0 / 2 is still 0, so the feet stay on the
    // floor and the top comes down to 1 m.
    cc->set_center(Vec3(0, 0.5f, 0));
    walk(cc, Vec3(0), 2);
    // The same ray at 1.6 m that hit the standing capsule now passes above it, while one at 0.5 m
    // still meets it.
    EXPECT_FALSE(Physics::raycast(Vec3(-3, 1.6f, 0), Vec3(1, 0, 0), hit));
    EXPECT_TRUE(Physics::raycast(Vec3(-3, 0.5f, 0), Vec3(1, 0, 0), hit));
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(feet(cc), cc->skin_width(), 0.02f);
    EXPECT_FALSE(cc->is_static());
}

TEST_F(Controller, JumpHitsTheCeiling) {
    floor_at(0.0f);
    box("ceiling", Vec3(0, 3.0f, 0), Vec3(10, 1, 10));  // underside at 2.5
    auto* cc = player(Vec3(0, 0.1f, 0));
    walk(cc, Vec3(0), 10);
    // The head is near 2 m and the ceiling at 2.5, so half of this 1 m move fits. The flags are
    // those of this single move.
    std::uint32_t f = cc->move(Vec3(0, 1.0f, 0));
    EXPECT_TRUE(f & CollisionAbove);
    EXPECT_LT(feet(cc) + 2.0f, 2.5f);
    EXPECT_GT(feet(cc) + 2.0f, 2.3f);
}

TEST_F(Controller, SimpleMoveFallsAndWalks) {
    floor_at(0.0f);
    auto* cc = player(Vec3(0, 2, 0));
    for (int i = 0; i < 120; ++i) {
        // Takes a speed and not a distance: 120 frames at 1 m/s give the 2 m checked below, with
        // the fall handled inside the call.
        cc->simple_move(Vec3(1, 0, 0));
        world.run_frames(1);
    }
    EXPECT_TRUE(cc->is_grounded());
    EXPECT_NEAR(cc->transform()->position().x, 2.0f, 0.05f);
    EXPECT_NEAR(feet(cc), cc->skin_width(), 0.02f);
}

// A walker whose body asks movers to see one capsule: a torso and both arms held out.
// Bounds x -0.7..0.7, y 0..1.8, z -0.2..0.2: an upright capsule of radius 0.2, the torso's.
TEST_F(Controller, ABodySeenAsOneCapsuleStopsTheMoverAtItsTorsoWhileRaysStillSeeEachPart) {
    for (bool one : {true, false}) {
        SCOPED_TRACE(one ? "one capsule" : "each part");
        World w;
        floor_at(0.0f);
        GameObject* walker = GameObject::create("walker");
        auto* rb = walker->add_component<Rigidbody>();
        rb->set_is_kinematic(true);
        rb->set_movers_see_one_capsule(one);
        GameObject* torso = box("torso", Vec3(0, 0.9f, 0), Vec3(0.4f, 1.8f, 0.4f));
        // The walker is still at the origin, so the torso's local and world positions are the
        // same.
        torso->transform()->set_parent(walker->transform());
        GameObject* arm = nullptr;
        for (float side : {-1.0f, 1.0f}) {
            // Centre 0.45 and half-length 0.25 make the arm run from 0.2, the torso's side, out to
            // 0.7. After the loop the variable holds the arm at +x, which the ray below aims at.
            arm = box("arm", Vec3(0.45f * side, 1.2f, 0), Vec3(0.5f, 0.1f, 0.1f));
            arm->transform()->set_parent(walker->transform());
        }
        w.run_frames(1);
        walker->transform()->set_position(Vec3(0, 0, 2));  // the capsule goes where the body goes
        w.run_frames(1);

        auto* cc = player(Vec3(0, 0.1f, 0));
        walk(cc, Vec3(0, 0, 3), 90);
        const float z = cc->transform()->position().z;
        // Body at 2, less the torso's half-depth 0.2, less the mover's radius 0.5: 1.3 in both
        // modes. A capsule as wide as the arms would stop the mover at 2 - 0.7 - 0.5 = 0.8, which
        // the lower bound rejects.
        const float face = 2.0f - 0.2f - 0.5f;
        EXPECT_LT(z, face + 0.01f);
        EXPECT_GT(z, face - 0.1f) << "stops at it, not short of it";
        EXPECT_TRUE(cc->collision_flags() & CollisionSides);

        // Bullets still meet each part, the arm out to the side included.
        RaycastHit hit;
        // The ray comes from behind the walker, so it does not meet the player first. At x = 0.6
        // it is outside the capsule of radius 0.2 and can hit nothing but the arm.
        ASSERT_TRUE(Physics::raycast(Vec3(0.6f, 1.2f, 5), Vec3(0, 0, -1), hit, 10.0f, 1u << 0, false));
        EXPECT_EQ(hit.collider->game_object(), arm);
        ASSERT_TRUE(Physics::raycast(Vec3(0, 0.5f, 5), Vec3(0, 0, -1), hit, 10.0f, 1u << 0, false));
        EXPECT_EQ(hit.collider->game_object(), torso);
    }
}

}  // namespace
}  // namespace physics_test
