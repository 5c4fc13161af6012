#pragma once
// Models from glTF 2.0 files (.glb or .gltf): meshes with metallic-roughness materials,
// the node tree (instantiated as a prefab), skins and animation clips.
//
// Files are in glTF's right-handed frame (-X right); the loader mirrors X into ours
// (X right, left-handed), flips the triangle winding to match and turns texture
// coordinates to our bottom-up V. A missing or broken file logs one error naming the file
// and what is wrong and gives a placeholder model (a magenta box), never a crash.
//
// Clip tracks address nodes by path below the instantiated root ("Armature/Hips/Spine"),
// so an Animator on that root plays them as they are.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class GameObject;
class Transform;

struct ModelNode {
    std::string name;
    int parent = -1;
    std::vector<int> children;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    int mesh = -1;
    int skin = -1;
};

struct ModelPrimitive {
    MeshRef mesh;
    MaterialRef material;
};

struct ModelMesh {
    std::string name;
    std::vector<ModelPrimitive> primitives;
};

struct ModelSkin {
    std::vector<int> joints;  // node indices
    std::vector<Mat4> inverse_bind;
};

class Model {
public:
    std::string name;    // the file's stem
    std::string source;  // the path it was read from
    std::vector<ModelNode> nodes;
    std::vector<int> roots;  // nodes of the default scene
    std::vector<ModelMesh> meshes;
    std::vector<ModelSkin> skins;
    std::vector<MaterialRef> materials;
    std::vector<AnimationClipRef> clips;
    /// Set when the file could not be used; the model is then the placeholder.
    std::string error;
    bool placeholder() const { return !error.empty(); }

    int find_node(std::string_view name) const;
    /// Path of a node below the instantiated root ("Armature/Hips").
    std::string node_path(int node) const;
    const AnimationClip* clip(std::string_view name) const;
};

using ModelRef = std::shared_ptr<const Model>;

/// Reads a file now. Never null (see above for failures).
ModelRef load_model(const std::string& path);
/// Reads glTF bytes (a .glb, or a .gltf whose buffers are embedded); `name` names it in messages.
ModelRef load_model_from_memory(const std::vector<unsigned char>& bytes, const std::string& name);
/// The model at `path`, read once per process.
ModelRef model(const std::string& path);
/// A file below the game's asset folder (where the build puts generated models).
std::string asset_file(const std::string& relative);

/// Builds the node tree as objects below `parent`: a root object named as the model,
/// one child object per node, mesh renderers for meshes (skinned ones follow their
/// joints' objects). Returns the root.
GameObject* instantiate(const Model& m, Transform* parent = nullptr);
Prefab model_prefab(ModelRef m);

}  // namespace engine
