#pragma once
// A capsule mover for the player: move() sweeps the capsule through the world and slides
// along what it hits, climbs steps up to step_offset, walks slopes up to slope_limit and
// keeps skin_width between itself and surfaces. The capsule is upright (Y); center, radius
// and height may change at any time (crouching). Units: metres, degrees, seconds.
// Other bodies see it as a kinematic capsule; it is never static.

#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

enum CollisionFlags : std::uint32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

class CharacterController : public CapsuleCollider {
public:
    CharacterController();

    float step_offset() const { return step_offset_; }
    void set_step_offset(float m) { step_offset_ = m < 0 ? 0 : m; }
    float slope_limit() const { return slope_limit_; }
    void set_slope_limit(float deg) { slope_limit_ = deg; }
    float skin_width() const { return skin_width_; }
    void set_skin_width(float m) { skin_width_ = m < 0.001f ? 0.001f : m; }

    /// Moves by `offset` (world metres) with collide-and-slide; returns CollisionFlags of
    /// the surfaces touched during this move.
    std::uint32_t move(Vec3 offset);
    /// Moves at `speed` (m/s, horizontal) for this frame with gravity; returns grounded.
    bool simple_move(Vec3 speed);

    /// Touched ground during the last move.
    bool is_grounded() const { return (flags_ & CollisionBelow) != 0; }
    std::uint32_t collision_flags() const { return flags_; }
    /// Displacement of the last move divided by the frame time (m/s).
    Vec3 velocity() const { return velocity_; }

    bool is_static() const override { return false; }
    void set_direction(int) = delete;

private:
    float step_offset_ = 0.3f;
    float slope_limit_ = 45.0f;
    float skin_width_ = 0.08f;
    std::uint32_t flags_ = CollisionNone;
    Vec3 velocity_{0.0f};
    float fall_speed_ = 0.0f;  // simple_move's own gravity
};

}  // namespace engine
