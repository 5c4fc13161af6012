/*
 * Holds the settings of a simulated body and passes them, along with forces and velocities, to the
 * Bullet body behind actor_. Mass, kinematic, gravity and constraint changes mark the component
 * dirty, and the physics system's resolve() brings the body up to date; drag is applied to an
 * existing body at once. Calls that push or move go through live(), which resolves first if
 * needed, and they do nothing on a kinematic body. Plain getters do not resolve, so they return a
 * fallback until a body exists.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using detail::bt;
using detail::from_bt;

namespace {
// Null when no world is current, so disabling or destroying a component during teardown does
// nothing here.
PhysicsSystem* find_physics() {
    return World::has_current() ? World::current().find_system<PhysicsSystem>() : nullptr;
}
}  // namespace

void Rigidbody::on_enable() { World::current().system<PhysicsSystem>().mark_dirty(this); }
void Rigidbody::on_disable() {
    if (auto* p = find_physics()) p->remove(this);
}
void Rigidbody::on_destroy() {
    if (auto* p = find_physics()) p->remove(this);
}

void Rigidbody::changed() {
    // An inactive component only stores the new value; on_enable() marks it dirty later, which
    // picks the value up.
    if (!is_active_and_enabled()) return;
    if (auto* p = find_physics()) p->mark_dirty(this);
}

void Rigidbody::set_mass(float kg) {
    // Kept above zero, because Bullet takes zero mass for a static body.
    mass_ = std::max(kg, 1e-4f);
    changed();
}
void Rigidbody::set_is_kinematic(bool on) {
    if (on == kinematic_) return;
    kinematic_ = on;
    changed();
}
void Rigidbody::set_use_gravity(bool on) {
    if (on == use_gravity_) return;
    use_gravity_ = on;
    changed();
}
void Rigidbody::set_drag(float d) {
    drag_ = std::max(0.0f, d);
    if (actor_ && actor_->body()) detail::apply_damping(actor_->body(), *this);
}
void Rigidbody::set_angular_drag(float d) {
    angular_drag_ = std::max(0.0f, d);
    if (actor_ && actor_->body()) detail::apply_damping(actor_->body(), *this);
}
void Rigidbody::set_constraints(std::uint32_t c) {
    if (c == constraints_) return;
    constraints_ = c;
    changed();
}
void Rigidbody::set_freeze_rotation(bool on) {
    // Position flags survive: FreezePositionY (4) with rotation on is 4 | 112 = 116, and off gives
    // 4 again. Turning it off also clears rotation axes that were frozen one by one.
    set_constraints(on ? (constraints_ | FreezeRotation) : (constraints_ & ~static_cast<std::uint32_t>(FreezeRotation)));
}

namespace {
// The Bullet body, built now if the body was added this frame.
btRigidBody* live(Rigidbody* rb, detail::Actor*& actor) {
    if (!rb->is_active_and_enabled()) return nullptr;
    if (!actor || actor->dirty) {
        if (auto* p = World::current().find_system<PhysicsSystem>()) p->impl().resolve();
    }
    // `actor` refers to the caller's actor_ member, so this reads the value as it stands after
    // resolve().
    return actor ? actor->body() : nullptr;
}
}  // namespace

Vec3 Rigidbody::velocity() const {
    auto* b = actor_ ? actor_->body() : nullptr;
    return b ? from_bt(b->getLinearVelocity()) : Vec3(0.0f);
}
void Rigidbody::set_velocity(Vec3 v) {
    if (auto* b = live(this, actor_); b && !kinematic_) {
        b->setLinearVelocity(bt(v));
        b->activate(true);
    }
}
Vec3 Rigidbody::angular_velocity() const {
    auto* b = actor_ ? actor_->body() : nullptr;
    // Bullet works in radians per second, this class in degrees.
    return b ? from_bt(b->getAngularVelocity()) * math::kRad2Deg : Vec3(0.0f);
}
void Rigidbody::set_angular_velocity(Vec3 v) {
    if (auto* b = live(this, actor_); b && !kinematic_) {
        b->setAngularVelocity(bt(v * math::kDeg2Rad));
        b->activate(true);
    }
}
Vec3 Rigidbody::world_center_of_mass() const {
    auto* b = actor_ ? actor_->body() : nullptr;
    return b ? from_bt(b->getCenterOfMassPosition()) : transform()->position();
}

void Rigidbody::add_force(Vec3 f, ForceMode mode) {
    btRigidBody* b = live(this, actor_);
    if (!b || kinematic_) return;
    float inv_mass = b->getInvMass();
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(bt(f)); break;
        case ForceMode::Acceleration: b->applyCentralForce(bt(f * mass_)); break;
        case ForceMode::Impulse: b->applyCentralImpulse(bt(f)); break;
        case ForceMode::VelocityChange:
            // Setting the velocity directly bypasses the linear factor that Bullet applies to
            // forces and impulses, so it is multiplied in here to keep frozen axes still.
            b->setLinearVelocity(b->getLinearVelocity() + bt(f) * b->getLinearFactor());
            break;
    }
    (void)inv_mass;
    // A sleeping body would not move on its new velocity or force, so it is woken.
    b->activate(true);
}

void Rigidbody::add_relative_force(Vec3 f, ForceMode mode) { add_force(transform()->rotation() * f, mode); }

void Rigidbody::add_torque(Vec3 t, ForceMode mode) {
    btRigidBody* b = live(this, actor_);
    if (!b || kinematic_) return;
    switch (mode) {
        case ForceMode::Force: b->applyTorque(bt(t)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(bt(t)); break;
        case ForceMode::Acceleration: {
            // Angular acceleration (degrees/s^2) held for one step.
            btVector3 dw = bt(t * math::kDeg2Rad) * Clock::kFixedDeltaTime;
            // The change goes straight into the velocity, so the body's inertia plays no part.
            // With a step of 0.02 s, 90 degrees/s^2 would add 1.8 degrees/s.
            b->setAngularVelocity(b->getAngularVelocity() + dw * b->getAngularFactor());
            break;
        }
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + bt(t * math::kDeg2Rad) * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::add_relative_torque(Vec3 t, ForceMode mode) { add_torque(transform()->rotation() * t, mode); }

void Rigidbody::add_force_at_position(Vec3 f, Vec3 position, ForceMode mode) {
    btRigidBody* b = live(this, actor_);
    if (!b || kinematic_) return;
    // Bullet expects the offset from the centre of mass in world axes, not a world position.
    btVector3 rel = bt(position) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(bt(f), rel); break;
        case ForceMode::Acceleration: b->applyForce(bt(f * mass_), rel); break;
        case ForceMode::Impulse: b->applyImpulse(bt(f), rel); break;
        // m/s times kg is an impulse, so the centre of mass changes speed by `f` while the offset
        // also adds spin.
        case ForceMode::VelocityChange: b->applyImpulse(bt(f * mass_), rel); break;
    }
    b->activate(true);
}

void Rigidbody::add_explosion_force(float force, Vec3 position, float radius, float upwards_modifier, ForceMode mode) {
    btRigidBody* b = live(this, actor_);
    if (!b || kinematic_) return;
    Vec3 com = from_bt(b->getCenterOfMassPosition());
    float dist = math::distance(com, position);
    if (radius > 0.0f && dist > radius) return;
    // At distance 4 with radius 10 the falloff is 0.6, so a force of 100 pushes with 60. The
    // return above keeps it from going negative.
    float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
    // The lowered point affects only the direction. With the blast at the origin, the body at (3,
    // 0, 0) and a modifier of 4, the push is along (0.6, 0.8, 0).
    Vec3 from = position - Vec3(0, upwards_modifier, 0);
    Vec3 dir = math::normalized(com - from);
    // A unit vector has squared length 1, so a value below 0.5 means the two points coincide and
    // give no direction.
    if (math::sqr_length(dir) < 0.5f) dir = math::up();
    add_force(dir * (force * falloff), mode);
}

bool Rigidbody::is_sleeping() const {
    auto* b = actor_ ? actor_->body() : nullptr;
    return b && !kinematic_ && b->getActivationState() == ISLAND_SLEEPING;
}
void Rigidbody::sleep() {
    if (auto* b = live(this, actor_); b && !kinematic_) {
        // The velocities are cleared first, so a later wake-up does not resume the old motion.
        b->setLinearVelocity(btVector3(0, 0, 0));
        b->setAngularVelocity(btVector3(0, 0, 0));
        b->setActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::wake_up() {
    if (auto* b = live(this, actor_); b && !kinematic_) b->activate(true);
}

}  // namespace engine
