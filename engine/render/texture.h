#pragma once
// RGBA8 images in memory, uploaded to the GPU on first use and again after a change.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class Texture {
public:
    Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name = "");

    /// PNG/JPEG/... file; null (and a log line naming it) on failure.
    static std::shared_ptr<Texture> load(const std::string& path);
    /// A built asset by its path under the asset folder ("ui/button.png"); null when it is
    /// missing (the caller says what it lacks) or unreadable (logged here).
    static std::shared_ptr<Texture> load_asset(const std::string& relative);
    /// Encoded image bytes (a download); null on failure.
    static std::shared_ptr<Texture> from_memory(const std::uint8_t* data, std::size_t size, std::string name = "");
    static std::shared_ptr<Texture> solid(Vec4 colour, int size = 1);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    /// Rows top to bottom, 4 bytes a pixel.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Replaces the image (video frames do this every frame).
    void set_pixels(int width, int height, const std::uint8_t* rgba);
    Vec4 pixel(int x, int y) const;

    bool linear_filter = true;
    bool repeat = false;
    /// Sampled through a mip chain the GPU builds on upload (model textures).
    bool mipmaps = false;
    /// 9-slice: texels kept unstretched at each side (left, bottom, right, top) when a UI
    /// image shows this texture; all zero stretches it whole. Drawn `slice_scale` reference
    /// pixels per texel (0.5 for a sprite painted at twice the reference size).
    Vec4 slice_border{0.0f};
    float slice_scale = 1.0f;

    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }

private:
    std::string name_;
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

using TextureRef = std::shared_ptr<Texture>;

/// Textures known by number or name, for UI raw images (RawImage::texture is a handle,
/// RawImage::texture_name a name). The registry holds weak references: a texture goes
/// away when its owner drops it, and its handle then reads as null.
namespace textures {
unsigned handle(const TextureRef& t);
TextureRef get(unsigned handle);
void put(const std::string& name, const TextureRef& t);  // null removes
TextureRef named(const std::string& name);
/// A built texture file (asset_dir()/textures/<file>), halved until no side exceeds
/// `max_size`, tiling and mip-mapped; loaded once per size. Null (one warning) if missing.
TextureRef asset(const std::string& file, int max_size);
/// Mean colour of a texture's pixels (sRGB, 0..1).
Vec4 mean_colour(const Texture& t);
}  // namespace textures

/// Small procedural images for the UI, by name: "white", "circle", "ring", "rounded",
/// "crosshair", "arrow", "heart", "gradient", "vignette". Unknown names give "white"
/// and one warning. Shared, built once.
namespace sprites {
TextureRef get(const std::string& name);
bool exists(const std::string& name);
}  // namespace sprites

}  // namespace engine
