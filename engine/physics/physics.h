#pragma once
// The physics world of an engine World (Bullet underneath), and the queries gameplay uses.
//
// Stepping: PhysicsSystem runs in Phase::FixedStep, one 0.02 s step of game time per fixed
// step of the world (so none while the time scale is 0). Before each step, kinematic bodies
// and static colliders take their pose from their transforms; after it, dynamic bodies write
// theirs back, then contact and trigger events go to every Behaviour on both objects.
//
// Layers: 32, bit n of a mask is layer n. Pairs of layers can be told to ignore each other.
// Layers are read from the objects each step and each query, so run-time changes count.
//
// Queries see colliders created since the last step at once; moved transforms are picked up
// at the first query of a frame (or by sync_transforms()).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class CharacterController;

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
    Transform* transform = nullptr;  // the collider's transform
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;  // metres from the ray origin
};

/// Passed to on_collision_enter: what the receiver touched.
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
    GameObject* game_object = nullptr;
    Transform* transform = nullptr;
    Vec3 point{0.0f};              // a contact point, world
    Vec3 normal{0.0f};             // pointing from the other collider towards the receiver
    Vec3 relative_velocity{0.0f};  // receiver's velocity minus the other's, m/s
};

class PhysicsSystem final : public System {
public:
    explicit PhysicsSystem(World& w);
    ~PhysicsSystem() override;

    void run(Phase phase) override;
    void on_scenes_unloaded() override;
    /// One simulation step of `dt` seconds (the world calls this every fixed step).
    void step(float dt);
    /// Brings the physics world up to date with created colliders and moved transforms.
    void sync_transforms();

    Vec3 gravity() const;
    void set_gravity(Vec3 g);
    void ignore_layer_collision(int a, int b, bool ignore);
    bool get_ignore_layer_collision(int a, int b) const;
    bool layers_collide(int a, int b) const;

    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance, std::uint32_t layer_mask,
                 bool include_triggers);
    /// Every hit along the ray, nearest first; `out` is cleared first. Returns the count.
    int raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out, float max_distance,
                    std::uint32_t layer_mask, bool include_triggers);
    /// Colliders touching the sphere, by creation order; `out` is cleared first.
    int overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& out, std::uint32_t layer_mask,
                       bool include_triggers);
    bool check_sphere(Vec3 center, float radius, std::uint32_t layer_mask, bool include_triggers);
    bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float max_distance,
                     std::uint32_t layer_mask, bool include_triggers);

    std::uint64_t steps_taken() const { return steps_; }
    /// How often a query between frames brought the physics world up to date. That changes
    /// what the next step sees (the broadphase's order), so a replay repeats it.
    std::uint64_t syncs_between_frames() const { return syncs_between_frames_; }
    int body_count() const;        // collision objects in the simulation
    int contact_pair_count() const;  // touching pairs after the last step

    // ---- used by the components of this module
    void mark_dirty(Collider* c);
    void mark_dirty(Rigidbody* rb);
    void remove(Collider* c);
    void remove(Rigidbody* rb);
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    std::uint64_t steps_ = 0;
    std::uint64_t syncs_between_frames_ = 0;
    friend void prepare_query(PhysicsSystem& p);
};

/// Queries and settings on the current world's physics.
namespace Physics {
PhysicsSystem& system();
Vec3 gravity();
void set_gravity(Vec3 g);
void ignore_layer_collision(int a, int b, bool ignore = true);
bool get_ignore_layer_collision(int a, int b);
void sync_transforms();

/// Closest hit along the ray within max_distance, from the layers in the mask.
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance = 1e30f,
             std::uint32_t layer_mask = kAllLayers, bool include_triggers = false);
/// True when anything in the mask lies along the ray.
bool raycast(Vec3 origin, Vec3 direction, float max_distance = 1e30f, std::uint32_t layer_mask = kAllLayers,
             bool include_triggers = false);
std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance = 1e30f,
                                    std::uint32_t layer_mask = kAllLayers, bool include_triggers = false);
int raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& out, float max_distance = 1e30f,
                std::uint32_t layer_mask = kAllLayers, bool include_triggers = false);
/// Every collider touching the sphere, triggers included unless asked not to, ordered by
/// creation (stable from frame to frame).
std::vector<Collider*> overlap_sphere(Vec3 center, float radius, std::uint32_t layer_mask = kAllLayers,
                                      bool include_triggers = true);
/// The same into a caller-owned vector (cleared first; no allocation once it has room).
int overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& out, std::uint32_t layer_mask = kAllLayers,
                   bool include_triggers = true);
bool check_sphere(Vec3 center, float radius, std::uint32_t layer_mask = kAllLayers, bool include_triggers = false);
/// Sweeps a sphere along the ray; the first thing it would touch.
bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float max_distance = 1e30f,
                 std::uint32_t layer_mask = kAllLayers, bool include_triggers = false);
}  // namespace Physics

}  // namespace engine
