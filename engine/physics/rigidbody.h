#pragma once
// A simulated body made of the colliders on its object and on children without a body of
// their own. Units: kg, metres, seconds; velocities in m/s, angular velocity in degrees/s.
// A kinematic body follows its transform; a dynamic one writes its pose to the transform
// after each physics step. Switching is_kinematic off at run time lets the body fall.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class PhysicsSystem;
namespace detail {
struct Actor;
}

enum class ForceMode {
    Force,           // N, spread over the next physics step
    Acceleration,    // m/s^2, mass ignored, over the next step
    Impulse,         // N*s, at once
    VelocityChange,  // m/s, at once, mass ignored
};

/// Bit flags: which axes the solver may not move or turn.
enum RigidbodyConstraints : std::uint32_t {
    FreezeNone = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody : public Behaviour {
public:
    float mass() const { return mass_; }
    void set_mass(float kg);
    bool is_kinematic() const { return kinematic_; }
    void set_is_kinematic(bool on);
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool on);
    /// Linear drag per second: 0 none; velocity shrinks by 1 / (1 + drag * dt) each step.
    float drag() const { return drag_; }
    void set_drag(float d);
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float d);
    std::uint32_t constraints() const { return constraints_; }
    void set_constraints(std::uint32_t c);
    bool freeze_rotation() const { return (constraints_ & FreezeRotation) == FreezeRotation; }
    void set_freeze_rotation(bool on);

    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    Vec3 angular_velocity() const;  // degrees/s, world axes
    void set_angular_velocity(Vec3 v);
    /// World position of the centre of mass (the object's origin).
    Vec3 world_center_of_mass() const;

    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Force given in the object's local axes.
    void add_relative_force(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Torque in N*m (Impulse: N*m*s; VelocityChange/Acceleration: degrees/s and degrees/s^2).
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void add_relative_torque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void add_force_at_position(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    /// Pushes the body away from `position`: full `force` at the centre, falling linearly to
    /// nothing at `radius` (no effect beyond; radius 0 means no falloff). The push direction is
    /// taken from a point `upwards_modifier` metres below `position`, which lifts bodies.
    void add_explosion_force(float force, Vec3 position, float radius, float upwards_modifier = 0.0f,
                             ForceMode mode = ForceMode::Force);

    /// Capsule movers (the player) are blocked by one capsule fitted round this body's
    /// colliders instead of each of them; rays, overlaps and contacts still see every part.
    bool movers_see_one_capsule() const { return movers_see_one_capsule_; }
    void set_movers_see_one_capsule(bool on) { movers_see_one_capsule_ = on; }

    bool is_sleeping() const;
    void sleep();
    void wake_up();

    // ---- lifecycle
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

private:
    friend class PhysicsSystem;
    friend class Ragdoll;
    friend struct detail::Actor;
    void changed();
    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool use_gravity_ = true;
    bool movers_see_one_capsule_ = false;
    float drag_ = 0.0f;
    float angular_drag_ = 0.05f;
    std::uint32_t constraints_ = FreezeNone;
    detail::Actor* actor_ = nullptr;
};

}  // namespace engine
