/*
 * Turns a list of bones into Bullet bodies and joints, then copies the simulated poses back to the
 * bones each frame. go_limp() builds everything in a local Sim and hands it to sim_ only once
 * bodies and joints are in the Bullet world, so an early return leaves the object as it was.
 * pose_bones() then reads the bodies until freeze() takes them out. The Sim outlives the freeze,
 * so the body queries still answer with the last state. Ragdolls of all worlds share one list of
 * raw pointers: go_limp() adds the object and freeze() takes it off.
 */
#include "engine/physics/ragdoll.h"

#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using detail::bt;
using detail::from_bt;

namespace {

int g_limit = 8;
std::uint64_t g_next_order = 1;
// Live ragdolls of every world, oldest first.
std::vector<Ragdoll*>& live_list() {
    static std::vector<Ragdoll*> v;
    return v;
}

// The shortest rotation taking `from` onto `to` (both unit length).
Quat rotation_between(Vec3 from, Vec3 to) {
    const float d = glm::dot(from, to);
    if (d > 0.99999f) return Quat(1, 0, 0, 0);
    if (d < -0.99999f) {
        // For opposite vectors the cross product vanishes, so an axis at right angles to `from` is
        // picked for the half turn. `from` = (0, 1, 0) gives (0, 0, 1); a `from` along X gives
        // zero length here and is crossed with Z instead.
        Vec3 axis = glm::cross(Vec3(1, 0, 0), from);
        if (glm::length(axis) < 1e-4f) axis = glm::cross(Vec3(0, 0, 1), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const Vec3 c = glm::cross(from, to);
    // (1 + cos, sin * axis) has the direction of the half-angle quaternion: at 90 degrees it is
    // (1, axis), which normalises to w = 0.707 = cos 45.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

btTransform pose_of(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

}  // namespace

// Owns the Bullet objects of one ragdoll. Members are destroyed in reverse order, so the joints go
// before the bodies they refer to, and each body goes before its shape.
struct Ragdoll::Sim {
    struct Body {
        int bone = -1;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btRigidBody> rb;
        btTransform align;  // the body in its bone's frame (world units)
    };
    World* world = nullptr;
    PhysicsSystem* physics = nullptr;
    btDiscreteDynamicsWorld* dynamics = nullptr;  // the Bullet world the bodies were added to
    std::vector<Body> bodies;
    std::vector<int> body_of;  // per bone entry, -1 without a body
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    bool in_world = false;
    bool posed_asleep = false;

    // The physics world may have been replaced (a scene change) since: then it is gone.
    bool world_current() const {
        // The order of the tests matters: `physics` is followed only once the current world is
        // known to be the one it came from. `dynamics` is compared but not dereferenced, as it may
        // be gone.
        return physics && World::has_current() && &World::current() == world &&
               physics->impl().dynamics.get() == dynamics;
    }
    void remove() {
        if (!in_world) return;
        in_world = false;
        // Constraints leave before the bodies they refer to. If the world was replaced there is
        // nothing to unregister from, and only the joints are dropped; the bodies stay for the
        // queries.
        if (world_current()) {
            for (auto& j : joints) dynamics->removeConstraint(j.get());
            for (auto& b : bodies) dynamics->removeRigidBody(b.rb.get());
        }
        joints.clear();
    }
    btRigidBody* rb(int bone) const {
        if (bone < 0 || bone >= static_cast<int>(body_of.size()) || body_of[static_cast<std::size_t>(bone)] < 0)
            return nullptr;
        return bodies[static_cast<std::size_t>(body_of[static_cast<std::size_t>(bone)])].rb.get();
    }
};

Ragdoll::Ragdoll() = default;
// live_list() holds raw pointers, so the object must take itself off before it dies.
Ragdoll::~Ragdoll() { freeze(); }

// Lowering the limit freezes nothing by itself; the surplus goes when the next ragdoll of that
// world starts.
void Ragdoll::set_live_limit(int n) { g_limit = std::max(1, n); }
int Ragdoll::live_limit() { return g_limit; }
int Ragdoll::live_count() {
    if (!World::has_current()) return 0;
    World* w = &World::current();
    return static_cast<int>(std::count_if(live_list().begin(), live_list().end(),
                                          [w](const Ragdoll* r) { return r->sim_ && r->sim_->world == w; }));
}

bool Ragdoll::live() const { return sim_ && sim_->in_world; }

bool Ragdoll::go_limp() {
    // started_ is never reset, so a frozen ragdoll cannot go limp a second time.
    if (started_ || bones.empty() || !World::has_current()) return false;
    World& world = World::current();
    PhysicsSystem& physics = world.system<PhysicsSystem>();
    physics.impl().resolve();
    auto sim = std::make_unique<Sim>();
    sim->world = &world;
    sim->physics = &physics;
    sim->dynamics = physics.impl().dynamics.get();
    const int layer = game_object()->layer();
    const std::size_t n = bones.size();
    sim->body_of.assign(n, -1);
    std::vector<Quat> frame_rot(n, Quat(1, 0, 0, 0));  // the joint frame in each bone's space
    for (std::size_t i = 0; i < n; ++i) {
        const Bone& limb = bones[i];
        Transform* t = limb.bone.get();
        if (!t) continue;
        // A parent must be an earlier entry that got a body. This passes down the chain: if entry
        // 3 is severed, entry 4 hanging from 3 is skipped, and so is entry 5 hanging from 4.
        if (limb.parent >= 0 && (limb.parent >= static_cast<int>(i) || sim->body_of[static_cast<std::size_t>(limb.parent)] < 0))
            continue;
        const Vec3 s = glm::abs(t->lossy_scale());
        const float k = std::max(s.x, std::max(s.y, s.z));
        if (k < 1e-4f) continue;  // severed
        Sim::Body b;
        b.bone = static_cast<int>(i);
        const float r = std::max(limb.radius * k, 0.01f);
        const float len = glm::length(limb.end);
        Quat align_rot(1, 0, 0, 0);
        Vec3 centre = limb.centre;
        if (len > 1e-5f) {
            const Vec3 dir = limb.end / len;
            align_rot = rotation_between(Vec3(0, 1, 0), dir);
            centre = limb.end * 0.5f;
            // Bullet's capsule height runs between the centres of the two end caps, so both radii
            // come off: length 0.4 with radius 0.05 gives 0.3. A limb shorter than its own
            // thickness ends up with height 0.
            b.shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, len * k - 2.0f * r));
            // The cone-twist joint twists about the X axis of its frame, so X is laid along the
            // limb.
            frame_rot[i] = rotation_between(Vec3(1, 0, 0), dir);
        } else {
            b.shape = std::make_unique<btSphereShape>(r);
            if (glm::length(centre) > 1e-5f) frame_rot[i] = rotation_between(Vec3(1, 0, 0), glm::normalize(centre));
        }
        if (limb.joint == Joint::Hinge) {
            const Vec3 axis = glm::normalize(limb.hinge_axis);
            // A hinge turns about the Z axis of its frame, which replaces the frame chosen above.
            frame_rot[i] = rotation_between(Vec3(0, 0, 1), axis);
        }
        b.align = btTransform(bt(align_rot), bt(centre * k));
        // Bullet treats a body of zero mass as static, so the mass is kept above zero.
        const float mass = std::max(limb.mass, 0.05f);
        btVector3 inertia(0, 0, 0);
        b.shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
        // There is no motion state: the start pose goes in here, and pose_bones() reads the body's
        // transform directly.
        info.m_startWorldTransform = pose_of(*t) * b.align;
        info.m_friction = 0.8f;
        info.m_restitution = 0.0f;
        info.m_linearDamping = 0.05f;
        info.m_angularDamping = 0.2f;
        info.m_linearSleepingThreshold = 0.3f;
        info.m_angularSleepingThreshold = 0.5f;
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(nullptr);
        b.rb->setUserIndex(detail::kRagdollBodyTag);
        b.rb->setUserIndex2(layer & 31);
        // A hard push would carry a thin limb through a thin floor in one step.
        b.rb->setCcdMotionThreshold(r * 0.5f);
        // With r = 0.05, a body that moves more than 0.025 in one step is swept as a sphere of
        // radius 0.04.
        b.rb->setCcdSweptSphereRadius(r * 0.8f);
        sim->body_of[i] = static_cast<int>(sim->bodies.size());
        // The shape and the body live on the heap, so their addresses hold when the vector grows;
        // the joints built below rely on that.
        sim->bodies.push_back(std::move(b));
    }
    if (sim->bodies.empty()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Bone& limb = bones[i];
        if (limb.parent < 0 || sim->body_of[i] < 0) continue;
        const Sim::Body& child = sim->bodies[static_cast<std::size_t>(sim->body_of[i])];
        const Sim::Body& parent = sim->bodies[static_cast<std::size_t>(sim->body_of[static_cast<std::size_t>(limb.parent)])];
        Transform* ct = limb.bone.get();
        Transform* pt = bones[static_cast<std::size_t>(limb.parent)].bone.get();
        // Both frames sit at the child bone's origin; their axes agree in the bind pose,
        // so the limits are measured from it and the current pose starts where it is.
        const btTransform in_child = child.align.inverse() * btTransform(bt(frame_rot[i]), btVector3(0, 0, 0));
        // Only the parent's rotation is undone, not its scale, so the offset stays in world units
        // like `align`.
        const Vec3 at = glm::inverse(pt->rotation()) * (ct->position() - pt->position());
        const btTransform in_parent =
            parent.align.inverse() * btTransform(bt(limb.bind_rotation * frame_rot[i]), bt(at));
        std::unique_ptr<btTypedConstraint> joint;
        if (limb.joint == Joint::Hinge) {
            auto h = std::make_unique<btHingeConstraint>(*parent.rb, *child.rb, in_parent, in_child);
            // Bullet measures the hinge the other way round from the child's turn about the axis.
            h->setLimit(glm::radians(-limb.hinge_max_deg), glm::radians(-limb.hinge_min_deg));
            joint = std::move(h);
        } else {
            auto c = std::make_unique<btConeTwistConstraint>(*parent.rb, *child.rb, in_parent, in_child);
            c->setLimit(glm::radians(limb.swing_deg), glm::radians(limb.swing_deg), glm::radians(limb.twist_deg));
            joint = std::move(c);
        }
        sim->joints.push_back(std::move(joint));
    }
    for (auto& b : sim->bodies) sim->dynamics->addRigidBody(b.rb.get());
    // The flag turns off collision between the two joined bodies, whose shapes may overlap at the
    // joint.
    for (auto& j : sim->joints) sim->dynamics->addConstraint(j.get(), true);
    sim->in_world = true;
    sim_ = std::move(sim);
    started_ = true;
    start_order_ = g_next_order++;
    // Past the limit the oldest of this world lies still from now on.
    auto& list = live_list();
    list.push_back(this);
    // freeze() takes the ragdoll off the list, so the count drops each round and the iterator is
    // not used again. With a limit of at least 1, the one just added at the end is not the one
    // frozen.
    while (live_count() > g_limit) {
        auto oldest = std::find_if(list.begin(), list.end(), [&](const Ragdoll* r) { return r->sim_->world == &world; });
        (*oldest)->freeze();
    }
    return true;
}

void Ragdoll::freeze() {
    auto& list = live_list();
    // Erasing an absent entry does nothing and remove() returns early when already out, so
    // freezing twice or before the start is harmless.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (sim_) sim_->remove();
}

bool Ragdoll::has_body(int i) const { return sim_ && sim_->rb(i); }

void Ragdoll::set_velocity(int i, Vec3 v) {
    if (btRigidBody* b = sim_ ? sim_->rb(i) : nullptr) {
        b->setLinearVelocity(bt(v));
        b->activate(true);
    }
}

void Ragdoll::add_impulse(int i, Vec3 impulse) {
    if (btRigidBody* b = sim_ ? sim_->rb(i) : nullptr) {
        b->applyCentralImpulse(bt(impulse));
        b->activate(true);
    }
}

void Ragdoll::take_push(Rigidbody& from, int i, float max_speed) {
    btRigidBody* to = sim_ ? sim_->rb(i) : nullptr;
    btRigidBody* src = from.actor_ ? from.actor_->body() : nullptr;
    if (!to || !src || from.is_kinematic()) return;
    // Momentum plus the pending force over one step. A 70 kg source at 2 m/s with no force gives
    // 140 N*s; on a 10 kg body that is 14 m/s, so a max_speed of 5 scales it to 50 N*s. The cap
    // covers the speed added here, not what the body already has.
    btVector3 impulse = src->getTotalForce() * Clock::kFixedDeltaTime + src->getLinearVelocity() * from.mass();
    src->clearForces();
    src->setLinearVelocity(btVector3(0, 0, 0));
    const btScalar speed = impulse.length() * to->getInvMass();
    if (speed > max_speed) impulse *= max_speed / speed;
    to->applyCentralImpulse(impulse);
    to->activate(true);
}

Vec3 Ragdoll::body_position(int i) const {
    // This is the middle of the capsule or sphere, not the bone's origin. Without a body the
    // result is zero, which could also be a real position, so has_body() tells them apart.
    const btRigidBody* b = sim_ ? sim_->rb(i) : nullptr;
    return b ? from_bt(b->getWorldTransform().getOrigin()) : Vec3(0.0f);
}

Quat Ragdoll::body_rotation(int i) const {
    const btRigidBody* b = sim_ ? sim_->rb(i) : nullptr;
    return b ? from_bt(b->getWorldTransform().getRotation()) : Quat(1, 0, 0, 0);
}

Vec3 Ragdoll::body_velocity(int i) const {
    const btRigidBody* b = sim_ ? sim_->rb(i) : nullptr;
    return b ? from_bt(b->getLinearVelocity()) : Vec3(0.0f);
}

bool Ragdoll::asleep() const {
    if (!sim_) return false;
    return std::none_of(sim_->bodies.begin(), sim_->bodies.end(), [](const Sim::Body& b) { return b.rb->isActive(); });
}

void Ragdoll::pose_bones() {
    if (!sim_ || !sim_->in_world) return;
    // Once every body sleeps the bones are where the last pose put them.
    const bool sleeping = asleep();
    if (sleeping && sim_->posed_asleep) return;
    // The first frame in which all bodies sleep still poses the bones, and later ones are skipped.
    // A body that wakes clears the flag.
    sim_->posed_asleep = sleeping;
    for (const Sim::Body& b : sim_->bodies) {
        Transform* t = bones[static_cast<std::size_t>(b.bone)].bone.get();
        if (!t) continue;
        // go_limp() placed the body at bone * align, so the inverse gives the bone back. Bodies
        // are stored in the order of `bones`, so a parent moves before its children are set.
        // Entries must not be reordered or removed after the start, because b.bone is an index.
        const btTransform bone = b.rb->getWorldTransform() * b.align.inverse();
        t->set_position_and_rotation(from_bt(bone.getOrigin()), from_bt(bone.getRotation()));
    }
}

void Ragdoll::late_update() { pose_bones(); }
// Disabling is final: enabling the component again does not bring the bodies back.
void Ragdoll::on_disable() { freeze(); }
void Ragdoll::on_destroy() { freeze(); }

}  // namespace engine
