#pragma once
// A ragdoll of a skeleton: one body per listed bone (a capsule from the bone to its far end,
// or a sphere), each joined to its parent's body by a ball (cone-twist) or hinge joint whose
// limits are measured from the bind pose. go_limp() builds the bodies at the bones' current
// pose; after that the bodies fall and the bones are posed from them (late_update, parents
// first). The bodies meet only the static world: rays, overlaps, movers and other bodies
// pass through them, so gameplay keeps its own shapes on the bones.
//
// Live ragdolls are bounded per world: starting one past the limit freezes the oldest (its
// bodies leave the simulation, its bones stay where they lie).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {

class Rigidbody;

class Ragdoll : public Behaviour {
public:
    enum class Joint { Ball, Hinge };
    struct Bone {
        Ref<Transform> bone;
        Vec3 end{0.0f};     // far end of the capsule in the bone's space; zero: a sphere
        Vec3 centre{0.0f};  // a sphere's centre in the bone's space
        float radius = 0.05f;  // in the bone's units
        float mass = 1.0f;     // kg
        int parent = -1;       // earlier entry this one hangs from; -1: the root body
        Joint joint = Joint::Ball;
        float swing_deg = 45.0f, twist_deg = 30.0f;  // ball
        Vec3 hinge_axis{1.0f, 0.0f, 0.0f};           // in the bone's space
        float hinge_min_deg = 0.0f, hinge_max_deg = 120.0f;  // the child's turn about the axis
        // The bone's rotation in its parent entry's bone space in the bind pose.
        Quat bind_rotation{1, 0, 0, 0};
    };
    std::vector<Bone> bones;  // parents first

    Ragdoll();
    ~Ragdoll() override;

    /// Builds the bodies at the bones' pose now, at rest. Bones scaled to nothing (severed)
    /// and those hanging from them get no body. False when already started or nothing to build.
    bool go_limp();
    bool started() const { return started_; }
    /// Started and its bodies still simulated.
    bool live() const;
    /// Takes the bodies out of the simulation; the bones keep their pose.
    void freeze();

    /// Per entry of `bones`; a bone without a body ignores these.
    bool has_body(int i) const;
    void set_velocity(int i, Vec3 v);
    void add_impulse(int i, Vec3 impulse);
    /// Moves what gameplay gave `from` (its pending force over one step and its motion) onto
    /// entry i's body as one impulse of at most `max_speed` m/s for that body; `from` keeps
    /// neither.
    void take_push(Rigidbody& from, int i, float max_speed);
    Vec3 body_position(int i) const;
    Quat body_rotation(int i) const;
    Vec3 body_velocity(int i) const;
    /// All bodies at rest (Bullet put them to sleep).
    bool asleep() const;

    /// Most live ragdolls per world (at least 1).
    static void set_live_limit(int n);
    static int live_limit();
    static int live_count();

    void late_update() override;
    void on_disable() override;
    void on_destroy() override;

private:
    struct Sim;
    std::unique_ptr<Sim> sim_;
    bool started_ = false;
    std::uint64_t start_order_ = 0;
    void pose_bones();
};

}  // namespace engine
