// The engine's conventions against known values: Y up, Z forward, X right, left-handed,
// degrees, Euler angles applied Z, then X, then Y.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"

namespace {

using namespace engine;

// Checks each component on its own, so a failure names the axis that is off. The tolerance is
// absolute: the default suits unit vectors, and the Euler round trips pass 2e-3 because they
// compare degrees up to 360.
void expect_vec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Same rotation (q and -q are one rotation).
void expect_rot(Quat a, Quat b) { EXPECT_LT(math::angle(a, b), 1e-2f); }

// One rotation and where it must take the three axes. All three are checked because forward alone
// would not notice a wrong roll.
struct AxisCase {
    const char* what;
    Vec3 euler;
    Vec3 forward, up, right;
};

TEST(MathConventions, EulerTurnsTheAxesAsTheGameExpects) {
    const AxisCase cases[] = {
        {"yaw +90: forward turns to the right", {0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"yaw -90: forward turns to the left", {0, -90, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"pitch +90: forward turns down", {90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"pitch -90: forward turns up", {-90, 0, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"roll +90: up turns to the left", {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {"yaw 180", {0, 180, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Quat q = math::euler(c.euler);
        expect_vec(q * math::forward(), c.forward);
        expect_vec(q * math::up(), c.up);
        expect_vec(q * math::right(), c.right);
    }
}

TEST(MathConventions, EulerOrderIsZThenXThenY) {
    Vec3 e(30, 40, 50);
    // The rightmost factor of a quaternion product acts first, so Z stands last. Three different
    // nonzero angles make a wrong order show up as a different rotation.
    Quat composed = math::angle_axis(e.y, math::up()) * math::angle_axis(e.x, math::right()) *
                    math::angle_axis(e.z, math::forward());
    expect_rot(math::euler(e), composed);
    // Pitch then yaw: looking 45 down and 90 right points right and down.
    expect_vec(math::euler(45, 90, 0) * math::forward(), Vec3(0.70711f, -0.70711f, 0));
    // `a * b` applies b first.
    Quat a = math::euler(0, 90, 0), b = math::euler(90, 0, 0);
    // These turns do not commute, so the probe tells the orders apart. Pitching first takes
    // forward to (0, -1, 0), which the yaw leaves alone; yawing first would end at (1, 0, 0).
    expect_vec((a * b) * math::forward(), a * (b * math::forward()));
}

TEST(MathConventions, RightFromForwardFormula) {
    // right = (forward.z, 0, -forward.x) for a level forward.
    for (float yaw : {0.0f, 30.0f, 90.0f, 135.0f, -60.0f}) {
        Quat q = math::euler(0, yaw, 0);
        Vec3 f = q * math::forward();
        // At yaw 30 forward is (0.5, 0, 0.866), so right must be (0.866, 0, -0.5).
        expect_vec(q * math::right(), Vec3(f.z, 0, -f.x));
    }
}

TEST(MathEuler, RoundTripsIntoZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0},     {10, 20, 30},  {80, 200, 10}, {300, 45, 350},
                          {45, 359, 1},  {0, 270, 180}, {89.5f, 10, 0}, {270.5f, 180, 90}};
    for (Vec3 e : cases) {
        SCOPED_TRACE(::testing::Message() << e.x << "," << e.y << "," << e.z);
        Vec3 back = math::euler_angles(math::euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            // The upper bound is exclusive: a full turn has to come back as 0, not 360.
            EXPECT_LT(back[i], 360.0f);
        }
        // Compared as rotations, which holds for every row, because near gimbal lock other angles
        // can describe the same turn.
        expect_rot(math::euler(back), math::euler(e));
        // Away from gimbal lock, the same numbers come back.
        if (std::fabs(std::fmod(e.x, 180.0f) - 90.0f) > 5.0f && std::fabs(e.x - 270.5f) > 5.0f) {
            // The filter skips pitches within 5 degrees of 90 or 270, where yaw and roll blur into
            // each other. So 89.5 and 270.5 are left out, while 80 and 300 must return their own
            // numbers.
            expect_vec(back, e, 2e-3f);
        }
    }
    // Negative and over-wound angles come back wrapped.
    expect_vec(math::euler_angles(math::euler(-10, -90, 370)), Vec3(350, 270, 10), 2e-3f);
    // Straight down (gimbal lock): still the same rotation.
    Quat down = math::euler(90, 30, 20);
    expect_rot(math::euler(math::euler_angles(down)), down);
}

TEST(MathLook, LookRotation) {
    expect_rot(math::look_rotation(Vec3(1, 0, 0)), math::euler(0, 90, 0));
    // The direction need not be unit length; this one is 5 long.
    expect_rot(math::look_rotation(Vec3(0, 0, -5)), math::euler(0, 180, 0));
    expect_rot(math::look_rotation(Vec3(0, -1, 1)), math::euler(45, 0, 0));
    Quat q = math::look_rotation(Vec3(3, 2, -1));
    expect_vec(q * math::forward(), math::normalized(Vec3(3, 2, -1)));
    // A direction leaves the roll open. This check and the next pin it: not upside down, and no
    // tilt to either side.
    EXPECT_GT((q * math::up()).y, 0.0f) << "up stays up";
    EXPECT_NEAR(glm::dot(q * math::right(), Vec3(0, 1, 0)), 0.0f, 1e-4f) << "right stays level";
    // A custom up: forward along X with up along -Y rolls upside down.
    Quat r = math::look_rotation(Vec3(1, 0, 0), Vec3(0, -1, 0));
    expect_vec(r * math::up(), Vec3(0, -1, 0));
    // Degenerate inputs.
    expect_rot(math::look_rotation(Vec3(0)), math::identity());
    // Looking along the up axis leaves right undetermined, so only forward is checked.
    Quat straight_up = math::look_rotation(Vec3(0, 1, 0));
    expect_vec(straight_up * math::forward(), Vec3(0, 1, 0));
}

TEST(MathBlend, SlerpAndRotateTowards) {
    Quat a = math::identity(), b = math::euler(0, 90, 0);
    expect_rot(math::slerp(a, b, 0.5f), math::euler(0, 45, 0));
    // The blend factor is clamped to 0..1, so values beyond the ends give the end rotations
    // instead of extrapolating.
    expect_rot(math::slerp(a, b, -1.0f), a);
    expect_rot(math::slerp(a, b, 2.0f), b);
    // Takes the short way even when the quaternions point in opposite hemispheres.
    Quat c = math::euler(0, 170, 0), d = math::euler(0, -170, 0);
    // From 170 to -170 the short way is 20 degrees through 180; the long way would pass through 0.
    expect_rot(math::slerp(c, d, 0.5f), math::euler(0, 180, 0));
    EXPECT_NEAR(math::angle(a, b), 90.0f, 1e-3f);
    expect_rot(math::rotate_towards(a, b, 30.0f), math::euler(0, 30, 0));
    // A step larger than the 90 degrees left stops at the target instead of passing it.
    expect_rot(math::rotate_towards(a, b, 200.0f), b);
    expect_vec(math::lerp(Vec3(0), Vec3(10, 0, 0), 0.25f), Vec3(2.5f, 0, 0));
}

struct AngleCase {
    float a, b, expect;
};

TEST(MathAngles, DeltaAngle) {
    // The result is the signed shortest turn from a to b, with whole turns dropped. 0 to 190 is
    // -170 because going back is shorter, and an exact half turn counts as +180.
    const AngleCase cases[] = {{10, 30, 20}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180},
                               {0, 190, -170}, {-720, 90, 90}, {45, 45, 0}, {1080, -90, -90}};
    for (const auto& c : cases) EXPECT_NEAR(math::delta_angle(c.a, c.b), c.expect, 1e-3f) << c.a << " -> " << c.b;
    // The result is not wrapped: 350 plus half of the +20 turn gives 360, not 0.
    EXPECT_NEAR(math::lerp_angle(350, 10, 0.5f), 360.0f, 1e-3f);
}

TEST(MathAngles, WrapAndClampAngle) {
    // Here a is the input and b plays no part. Both 180 and -180 give +180, so the range excludes
    // -180.
    const AngleCase wraps[] = {{190, 0, -170}, {-190, 0, 170}, {180, 0, 180}, {-180, 0, 180}, {720, 0, 0}, {45, 0, 45}};
    for (const auto& c : wraps) EXPECT_NEAR(math::wrap_angle(c.a), c.expect, 1e-3f) << c.a;
    // Look limits: pitch stored in 0..360 but clamped in -80..80.
    struct Clamp {
        float v, lo, hi, expect;
    } clamps[] = {{350, -80, 80, -10}, {100, -80, 80, 80}, {270, -80, 80, -80},
                  {-400, -80, 80, -40}, {30, -80, 80, 30}, {200, -80, 80, -80}};
    // The angle is wrapped before it is clamped. 350 becomes -10 and passes, while 200 becomes
    // -160 and stops at -80; clamping the raw value would give 80 for both.
    for (const auto& c : clamps) EXPECT_NEAR(math::clamp_angle(c.v, c.lo, c.hi), c.expect, 1e-3f) << c.v;
}

TEST(MathScalars, HelpersAtTheirEdges) {
    // Negative input wraps upward, unlike std::fmod, which would return -1.
    EXPECT_FLOAT_EQ(math::repeat(-1.0f, 360.0f), 359.0f);
    // The value climbs to 2 and turns back, so 3 lands on 1.
    EXPECT_FLOAT_EQ(math::ping_pong(3.0f, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(math::inverse_lerp(2, 4, 3), 0.5f);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_FLOAT_EQ(math::inverse_lerp(2, 2, 3), 0.0f);
    EXPECT_FLOAT_EQ(math::move_towards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(math::move_towards(9, 10, 3), 10);
    EXPECT_FLOAT_EQ(math::smooth_step(0, 10, 0.5f), 5.0f);
    float vel = 0.0f, x = 0.0f;
    // The velocity is carried between calls through vel, so each caller must keep one per smoothed
    // value. 600 steps make ten seconds, long against the 0.3 smoothing time.
    for (int i = 0; i < 600; ++i) x = math::smooth_damp(x, 10.0f, vel, 0.3f, 1.0f / 60.0f);
    EXPECT_NEAR(x, 10.0f, 1e-3f);
    float v2 = 0.0f;
    float y = math::smooth_damp(0.0f, 10.0f, v2, 1.0f, 0.1f, 2.0f);
    // At speed 2, a step of 0.1 may cover at most 0.2.
    EXPECT_LE(y, 2.0f * 0.1f + 1e-4f) << "max speed holds";
    // A paused frame (dt 0), even sitting on the target, keeps the velocity finite.
    float v3 = 0.0f;
    EXPECT_FLOAT_EQ(math::smooth_damp(10.0f, 10.0f, v3, 0.3f, 0.0f), 10.0f);
    EXPECT_FLOAT_EQ(math::smooth_damp(4.0f, 10.0f, v3, 0.3f, 0.0f), 4.0f);
    EXPECT_TRUE(std::isfinite(v3));
    // The plane normal need not be unit length.
    expect_vec(math::project_on_plane(Vec3(1, 1, 0), Vec3(0, 2, 0)), Vec3(1, 0, 0));
    EXPECT_NEAR(math::angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90.0f, 1e-3f);
    // A zero vector stays zero instead of turning into NaN.
    expect_vec(math::normalized(Vec3(0)), Vec3(0));
    EXPECT_TRUE(math::approximately(1.0f, 1.0f + 1e-7f));
}

}  // namespace
