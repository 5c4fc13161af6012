#pragma once
// The zombie kinds' skinned models (made by tools/zombiegen at build time), shared per
// kind: the model, its scale in the game, paint variants, the severed pieces cut from the
// mesh, and the model's clips retimed to the kinds table.

#include <map>
#include <string>
#include <vector>

#include "content/zombies/zombie_kinds.h"
#include "engine/anim/animation_clip.h"
#include "engine/assets/model.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/ragdoll.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {
class GameObject;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

namespace content {

struct ZombieModel {
    engine::ModelRef model;
    float scale = 1.0f;          // model units to metres
    engine::Vec3 offset{0.0f};   // of the model below the zombie's root (the bat flies)
    engine::MaterialRef material;
    std::vector<engine::MaterialRef> skins;          // the paints to draw from (the body's own first)
    std::map<std::string, engine::MeshRef> pieces;   // "ArmL", "LegR", "Head"...: in metres, centred
};

/// The kind's model, loaded once; null (after one logged error naming the file) when
/// the file is missing or broken, and the zombie keeps its primitive body then.
const ZombieModel* zombie_model(const ZombieKind& kind);

/// The model's clip `name` as a clip of `length` seconds whose tracks address the bones
/// below the zombie's root; an empty clip of that length when the model lacks it.
engine::AnimationClipRef zombie_clip(const ZombieModel* m, const std::string& name, float length, engine::WrapMode wrap);

/// Puts the model below `root` as the child "Model"; returns its skinned body.
engine::SkinnedMeshRenderer* attach_zombie_model(engine::GameObject* root, const ZombieModel& m);

/// The model's bone of that name below the zombie's root, or null.
engine::Transform* model_bone(engine::GameObject* root, const std::string& name);

/// The bone a hit part's severing hides (its limb below it folds away with it).
std::string severed_bone(const std::string& part_name);

/// Keeps the mesh in step with the hit parts: a part scaled to nothing (severed) folds its
/// limb's bone away.
class SeveredLimbs : public engine::Behaviour {
public:
    struct Link {
        engine::Ref<engine::Transform> part;
        engine::Ref<engine::Transform> bone;
    };
    std::vector<Link> links;
    void late_update() override;
};

/// Keeps each hit part on its bone: below the zombie's root the part takes its bone's pose
/// (posed by the animator, or by the ragdoll) at the offset it had in the bind pose, so
/// rays and overlaps meet the body where it is drawn. When the zombie ragdolls (animator
/// off, torso part falling) it starts the skeleton's ragdoll from the pose and the parts'
/// last motion with the torso's push, and the parts ride the ragdoll's bones from then on.
class HitPartsOnBones : public engine::Behaviour {
public:
    struct Link {
        engine::Ref<engine::Transform> part;
        engine::Ref<engine::Transform> bone;
        int node = -1;  // the bone's pose in nodes_
        engine::Quat rotation_offset{1, 0, 0, 0};
        engine::Vec3 position_offset{0.0f};
        engine::Vec3 position{0.0f};  // last written, below the root
        engine::Quat rotation{1, 0, 0, 0};
        engine::Vec3 previous_position{0.0f};  // a frame before
    };
    std::vector<Link> links;
    engine::Ref<engine::Behaviour> animator;
    engine::Ref<engine::Ragdoll> ragdoll;   // null: the kind never ragdolls
    int torso = -1;                          // link of the part that takes the push
    int push_entry = -1;                     // the ragdoll entry that takes it
    std::vector<int> ragdoll_link;           // per ragdoll entry: the link whose motion it starts with
    static constexpr float kMaxPushSpeed = 6.0f;  // m/s the push may give the ragdoll's torso

    /// Links `part` to `bone` at their present (bind) poses below `root`.
    void link(engine::Transform* root, engine::Transform* part, engine::Transform* bone);
    void late_update() override;

private:
    void start_ragdoll();
    double last_time_ = -1.0;
    engine::Vec3 root_position_{0.0f};  // the root's pose a frame before
    engine::Quat root_rotation_{1, 0, 0, 0};
    // The bones the parts follow and their parents below the root, parents first; each
    // frame's pose below the root is built down this list once for all the links.
    struct Node {
        engine::Transform* t = nullptr;
        int parent = -1;
        engine::Vec3 position{0.0f};
        engine::Quat rotation{1, 0, 0, 0};
        engine::Vec3 scale{1.0f};
    };
    std::vector<Node> nodes_;
    void pose_nodes();
};

}  // namespace content
