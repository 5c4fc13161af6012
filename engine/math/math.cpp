/*
 * Rotation, vector and scalar math for the engine: building, reading and blending quaternions,
 * easing values toward targets and wrapping angles. Angles go in and come out in degrees, and
 * radians appear only around the glm and trigonometric calls. Degenerate input such as a zero
 * axis, a zero normal or equal range ends mostly gets a fixed fallback instead of a division by
 * zero. Nothing is stored between calls; smooth_damp keeps its progress in the caller's velocity.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quat angle_axis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat euler(Vec3 d) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return angle_axis(d.y, up()) * angle_axis(d.x, right()) * angle_axis(d.z, forward());
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    // A tiny negative such as -1e-6 rounds to exactly 360 after this addition, so the next test is
    // needed to keep the result below 360.
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 euler_angles(Quat q) {
    // Rotation matrix of q = Ry * Rx * Rz; read the angles back from its entries.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    float m12 = m[2][1];  // row 1, col 2
    // Rounding can push the entry just past 1, where asin would return NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near 90 degrees of pitch the entries used for y and z both approach zero, so their atan2
    // would be noise. There only the combined turn is recoverable: euler(90, 30, 10) reads back as
    // about (90, 20, 0), the same rotation.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the Z turn into Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return Vec3(wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg));
}

Quat look_rotation(Vec3 f, Vec3 u) {
    float fl = glm::length(f);
    if (fl < 1e-9f) return identity();
    f /= fl;
    Vec3 r = glm::cross(u, f);
    // A zero up vector also lands here, since its cross product is zero.
    if (glm::length(r) < 1e-6f) {
        // Forward parallel to up: pick any perpendicular right.
        Vec3 alt = std::fabs(f.z) < 0.9f ? forward() : right();
        r = glm::cross(alt, f);
    }
    r = glm::normalize(r);
    Vec3 u2 = glm::cross(f, r);
    glm::mat3 m(r, u2, f);  // columns
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

float angle(Quat a, Quat b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
    float a = angle(from, to);
    if (a < 1e-6f) return to;
    // With 90 degrees to go and a step of 30, t is 1/3. A negative step is clamped to 0 by slerp
    // and leaves the rotation at from.
    return slerp(from, to, std::min(1.0f, max_degrees / a));
}

Quat inverse(Quat q) { return glm::inverse(q); }

float length(Vec3 v) { return glm::length(v); }
float sqr_length(Vec3 v) { return glm::dot(v, v); }
float distance(Vec3 a, Vec3 b) { return glm::length(a - b); }
Vec3 normalized(Vec3 v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec3(0.0f);
}
float dot(Vec3 a, Vec3 b) { return glm::dot(a, b); }
Vec3 cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }
float angle(Vec3 a, Vec3 b) {
    float d = std::sqrt(sqr_length(a) * sqr_length(b));
    if (d < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }
Vec3 move_towards(Vec3 c, Vec3 t, float max_delta) {
    Vec3 d = t - c;
    float l = glm::length(d);
    if (l <= max_delta || l < 1e-9f) return t;
    return c + d / l * max_delta;
}
Vec3 project_on_plane(Vec3 v, Vec3 n) {
    float nn = glm::dot(n, n);
    if (nn < 1e-15f) return v;
    // Dividing by the squared length lets n be of any nonzero length.
    return v - n * (glm::dot(v, n) / nn);
}

float clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }
float inverse_lerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
float move_towards(float c, float t, float m) {
    if (std::fabs(t - c) <= m) return t;
    // A negative m moves away from the target: from 0 toward 10 with m = -2 gives -2.
    return c + (t > c ? m : -m);
}
// floor makes negatives wrap upward: repeat(-30, 360) is 330.
float repeat(float t, float len) { return clamp(t - std::floor(t / len) * len, 0.0f, len); }
float ping_pong(float t, float len) {
    t = repeat(t, len * 2.0f);
    return len - std::fabs(t - len);
}
// Shortest signed turn, in (-180, 180]: from 350 to 10 is 20, from 10 to 350 is -20.
float delta_angle(float c, float t) {
    float d = repeat(t - c, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }
float wrap_angle(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
// Wrapping comes first, so 350 with limits -60 and 60 gives -10, not 60.
float clamp_angle(float d, float lo, float hi) { return clamp(wrap_angle(d), lo, hi); }
float smooth_step(float from, float to, float t) {
    t = clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
// Critically damped spring step; pass the same velocity variable on each call, as it carries the
// motion over.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt, float max_speed) {
    // A paused frame (time scale 0) moves nothing; the overshoot guard below would divide by it.
    if (!(dt > 0.0f)) return current;
    smooth_time = std::max(0.0001f, smooth_time);
    float omega = 2.0f / smooth_time;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original_to = target;
    float max_change = max_speed * smooth_time;
    change = clamp(change, -max_change, max_change);
    // Limiting the gap caps the speed by pulling the working target closer: from 0 to 20 with
    // max_speed 10 and smooth_time 0.5, it becomes 5.
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // The test uses the unshortened target; on reaching or passing it, the value snaps there and
    // velocity becomes 0.
    if ((original_to - current > 0.0f) == (out > original_to)) {
        out = original_to;
        velocity = (out - original_to) / dt;
    }
    return out;
}
bool approximately(float a, float b) {
    // The tolerance is relative above magnitude 8 (1e-4 at 100) and a fixed 8e-6 below.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

}  // namespace engine::math
