#pragma once
// Bullet side of the physics module. Only this module's .cpp files include it.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics.h"

namespace engine::detail {

inline btVector3 bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 from_bt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat from_bt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// User index of a ragdoll's bodies (they have no actor); their user index 2 is the layer.
inline constexpr int kRagdollBodyTag = 0x52414744;

/// One collider's share of an actor: its own Bullet shape (scale baked in) and its pose
/// relative to the actor.
struct Part {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // Mesh colliders keep their (scaled) triangles alive for the Bullet mesh shape.
    std::vector<btScalar> mesh_vertices;
    std::vector<int> mesh_indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    btTransform local = btTransform::getIdentity();
    Vec3 scale{1.0f};
    std::uint64_t version = 0;  // for a body's part: relative to the owner (see part_version)
    std::uint64_t seen = 0;     // part_version read once per pose sync
    int child = -1;  // index in the compound, -1 when the shape is used directly
    bool active = false;  // has a shape in the simulation (not scaled to zero, valid size)
};

/// One Bullet collision object: a static collider, a trigger, a rigid body made of parts,
/// or a character controller.
struct Actor {
    enum class Type { Static, Trigger, Body, Controller };
    Type type = Type::Static;
    GameObject* owner = nullptr;  // whose transform places the actor
    Rigidbody* rb = nullptr;
    std::vector<Part> parts;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Type::Body
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::uint64_t version = 0;  // owner transform version last synced
    Vec3 scale{1.0f};           // owner lossy scale at the last rebuild
    int layer_in_world = 0;
    bool in_world = false;
    bool dirty = false;  // parts changed: rebuild before the next use
    bool dead = false;
    int depth = 0;  // hierarchy depth of the owner (parents write their pose first)
    std::uint64_t order = 0;
    btVector3 pre_linear{0, 0, 0}, pre_angular{0, 0, 0};  // before the last step, for contact reports

    btRigidBody* body() const { return type == Type::Body ? static_cast<btRigidBody*>(object.get()) : nullptr; }
    bool is_trigger() const { return type == Type::Trigger; }
    bool is_dynamic() const;
    /// Follows something that moves: bodies, controllers, triggers on a body.
    bool moving = false;
    Collider* collider_of(int index) const;
};

// A touching pair after a step. Raw pointers: a collider leaving the simulation is purged
// from the list at once (see purge_contacts).
struct ContactRecord {
    std::uint64_t key_a = 0, key_b = 0;  // instance ids, key_a < key_b
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    Vec3 point{0.0f};
    Vec3 normal_on_b{0.0f};  // from b towards a
};

/// An enter or exit to deliver; safe handles, since handlers may destroy things.
struct ContactEvent {
    Ref<Collider> a, b;
    bool trigger = false;
    bool exit = false;
    Vec3 point{0.0f};
    Vec3 normal_on_b{0.0f};
};

}  // namespace engine::detail

namespace engine {

struct PhysicsSystem::Impl {
    using Actor = detail::Actor;
    using ContactRecord = detail::ContactRecord;
    World* world = nullptr;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<Actor>> actors;
    std::vector<Ref<Collider>> dirty_colliders;
    std::vector<Ref<Rigidbody>> dirty_bodies;
    bool structure_dirty = false;
    bool refilter_all = false;
    std::uint64_t synced_frame = ~0ull;
    std::array<std::uint32_t, 32> collide_mask{};  // bit b of [a]: layers a and b collide

    std::vector<ContactRecord> previous_contacts;
    std::vector<ContactRecord> current_contacts;
    std::vector<detail::ContactEvent> events;
    // Triggers against the parts of a compound body: an overlap test each step in place of
    // Bullet's narrowphase, which would solve every deep overlap for a depth nobody reads.
    struct PartOverlap {
        Actor* trigger;
        Actor* body;
        int child;
        float distance;   // between the shapes, < 0 when they overlap
        float threshold;  // how far apart a pair that touched still counts as touching
    };
    std::vector<PartOverlap> part_overlaps;
    // Scratch for queries, kept to avoid allocating per call.
    std::unique_ptr<btSphereShape> query_sphere;
    std::unique_ptr<btCollisionObject> query_object;

    explicit Impl(World& w);
    ~Impl();
    /// Fresh Bullet objects (collision set-up, broadphase, solver, world) with this gravity.
    void new_bullet_world(const btVector3& gravity);

    void resolve();  // structural changes
    void sync_poses(bool update_aabbs);
    void rebuild(Actor& a);
    void destroy_actor(Actor* a);
    void add_to_world(Actor& a);
    void remove_from_world(Actor& a);
    void attach(Collider* c);
    void detach(Collider* c);
    void write_back();
    void gather_contacts();
    void deliver_events();
    void purge_contacts(const Collider* c);
    Actor* actor_for_body(Rigidbody* rb);
    void compact();
    bool pair_allowed(const Actor& a, const Actor& b) const;
    bool pair_wanted(const Actor& a, const Actor& b) const;
    static bool overlap_only(const Actor& a, const Actor& b);
    void test_part_overlaps();
    bool ray_accepts(const btCollisionObject* o, std::uint32_t mask, bool triggers) const;
    static Vec3 velocity_at(Collider* c, Vec3 point);
};

}  // namespace engine

namespace engine::detail {

Actor* actor_of(const btCollisionObject* o);
std::uint64_t part_version(const Part& p, std::uint64_t owner_version);
void apply_damping(btRigidBody* body, const Rigidbody& rb);
/// World pose of a collider's shape centre and its lossy scale.
void collider_pose(const Collider& c, Vec3& pos, Quat& rot, Vec3& scale);
/// Builds a part's Bullet shape for the given scale; false if it collapses to nothing.
bool make_shape(Part& p, Vec3 scale);

}  // namespace engine::detail
