#pragma once
// A surface: colour, optional texture, named float values and the render queue.
//
// The shader reads "_Progress" as a dissolve: 1 (or absent) draws the whole surface,
// lower values discard fragments whose noise is above it, 0 hides it. Queues below
// kTransparentQueue draw opaque; from it on the surface is alpha blended and drawn after
// every opaque one, back to front.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine {

class Material {
public:
    static constexpr int kOpaqueQueue = 2000;
    static constexpr int kTransparentQueue = 3000;

    explicit Material(std::string name = "Material", Vec4 colour = Vec4(1.0f));

    std::string name;
    Vec4 color{1.0f};  // linear RGBA, 0..1
    TextureRef texture;
    /// Above 0, the textures are laid on the world box-wise at this many repeats a metre
    /// (level geometry of any size shares one material); 0 uses the mesh's UVs.
    float world_uv = 0.0f;
    int render_queue = kOpaqueQueue;
    /// Ignores the light and fog (effects, glowing parts).
    bool unlit = false;
    /// A transparent surface whose colour (times alpha) adds to what lies behind: flashes.
    bool additive = false;
    // Metallic-roughness surface of imported models: `texture` is the base colour (times
    // `color`); the normal map and the occlusion-roughness-metal map (R, G, B) ride along
    // for the lighting. Normal maps follow glTF: RGB = XYZ * 0.5 + 0.5, +X along the
    // columns, +Y up the image; null draws the surface flat.
    TextureRef normal_texture;
    TextureRef orm_texture;
    float metallic = 0.0f;   // times the map's B
    float roughness = 1.0f;  // times the map's G
    /// How far the map's R darkens the ambient light (0: the map holds no occlusion).
    float occlusion_strength = 1.0f;
    /// The map's G and B are roughness and metal (false: an occlusion map alone).
    bool orm_metal_roughness = true;

    void set_float(std::string_view key, float v);
    float get_float(std::string_view key, float fallback = 0.0f) const;
    bool has_float(std::string_view key) const;
    const std::vector<std::pair<std::string, float>>& floats() const { return floats_; }

    bool transparent() const { return render_queue >= kTransparentQueue; }
    /// The dissolve value the shader sees (1 when unset).
    float progress() const { return progress_; }

    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

private:
    std::vector<std::pair<std::string, float>> floats_;
    float progress_ = 1.0f;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace engine
