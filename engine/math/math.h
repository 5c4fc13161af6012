#pragma once
// Vectors, rotations and the handful of helpers gameplay code needs.
//
// Conventions: Y up, Z forward, X right (left-handed); angles in degrees;
// Euler angles are applied Z, then X, then Y; `a * b` of rotations applies b first.
// Positive rotation about Y turns forward (0,0,1) towards right (1,0,0); positive
// rotation about X pitches forward downwards.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline Vec3 zero() { return Vec3(0.0f); }
inline Vec3 one() { return Vec3(1.0f); }
inline Vec3 forward() { return Vec3(0, 0, 1); }
inline Vec3 back() { return Vec3(0, 0, -1); }
inline Vec3 up() { return Vec3(0, 1, 0); }
inline Vec3 down() { return Vec3(0, -1, 0); }
inline Vec3 right() { return Vec3(1, 0, 0); }
inline Vec3 left() { return Vec3(-1, 0, 0); }
inline Quat identity() { return Quat(1, 0, 0, 0); }

/// Rotation of `degrees` about `axis` (any length but zero).
Quat angle_axis(float degrees, Vec3 axis);
/// Euler angles in degrees, applied Z, then X, then Y.
Quat euler(Vec3 degrees);
inline Quat euler(float x, float y, float z) { return euler(Vec3(x, y, z)); }
/// Inverse of euler(): each angle in [0, 360).
Vec3 euler_angles(Quat q);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
/// A zero forward gives the identity.
Quat look_rotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
Quat slerp(Quat a, Quat b, float t);  // t clamped to 0..1
Quat rotate_towards(Quat from, Quat to, float max_degrees);
float angle(Quat a, Quat b);  // degrees, 0..180
Quat inverse(Quat q);

float length(Vec3 v);
float sqr_length(Vec3 v);
float distance(Vec3 a, Vec3 b);
Vec3 normalized(Vec3 v);  // zero stays zero
float dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
/// Unsigned angle between two directions, degrees.
float angle(Vec3 a, Vec3 b);
Vec3 lerp(Vec3 a, Vec3 b, float t);  // t clamped to 0..1
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);
Vec3 project_on_plane(Vec3 v, Vec3 normal);

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);  // t clamped
float lerp_unclamped(float a, float b, float t);
float inverse_lerp(float a, float b, float v);
float move_towards(float current, float target, float max_delta);
/// Shortest signed difference target - current, in -180..180.
float delta_angle(float current, float target);
float lerp_angle(float a, float b, float t);
/// Wraps an angle into (-180, 180].
float wrap_angle(float degrees);
/// Clamps an angle (degrees, any winding) into [lo, hi] measured in -180..180.
float clamp_angle(float degrees, float lo, float hi);
float repeat(float t, float length);
float ping_pong(float t, float length);
float smooth_step(float from, float to, float t);
/// Critically damped spring towards target; `velocity` is kept by the caller.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = 1e30f);
bool approximately(float a, float b);

}  // namespace math
}  // namespace engine
