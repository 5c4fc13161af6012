#pragma once
// Writes models as glTF 2.0 binaries (.glb) for the project's asset generators and the
// loader's tests. Input is in our frame (X right, left-handed, our winding, V up); the
// writer converts to glTF's, the inverse of what the loader does.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh.h"

namespace tinygltf {
class Model;
}

namespace engine::gltf_out {

struct MeshData {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<SkinWeights> skin;  // empty: rigid
    int material = -1;
};

struct MaterialData {
    std::string name;
    Vec4 color{1.0f};
    float metallic = 0.0f;
    float roughness = 1.0f;
    std::vector<std::uint8_t> base_png, normal_png, orm_png;  // encoded PNGs, empty for none
    /// Alpha: glTF's BLEND; Additive: BLEND with the extra "additive" (light added, as a flash).
    enum class Blend { Opaque, Alpha, Additive } blend = Blend::Opaque;
    bool unlit = false;  // KHR_materials_unlit
};

struct NodeData {
    std::string name;
    int parent = -1;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    int mesh = -1;
    int skin = -1;
};

struct SkinData {
    std::string name;
    std::vector<int> joints;
    std::vector<Mat4> inverse_bind;
};

struct ChannelData {
    int node = -1;
    enum Path { Translation, Rotation, Scale } path = Rotation;
    std::vector<float> times;
    std::vector<Vec4> values;  // xyz for translation/scale; quaternion x, y, z, w for rotation
};

struct ClipData {
    std::string name;
    std::vector<ChannelData> channels;
};

struct ModelData {
    std::vector<MeshData> meshes;
    std::vector<MaterialData> materials;
    std::vector<NodeData> nodes;  // parents before children
    std::vector<SkinData> skins;
    std::vector<ClipData> clips;
};

/// PNG bytes of an RGBA image, rows top to bottom.
std::vector<std::uint8_t> png_bytes(int width, int height, const std::vector<std::uint8_t>& rgba);

void to_gltf(const ModelData& in, tinygltf::Model& out);
/// The .glb bytes of a tinygltf model.
std::vector<unsigned char> glb_bytes(const tinygltf::Model& m);
/// Writes `in` to `path`; false with `error` set on failure.
bool write_glb(const ModelData& in, const std::string& path, std::string* error);

}  // namespace engine::gltf_out
