#pragma once
// Internal: the OpenGL renderer behind RenderSystem, on a desktop GL 3.3 core or an
// OpenGL ES 3.0 context; the same calls and shader bodies serve both.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class RenderSystem;
class Window;

class GlBackend {
public:
    static std::unique_ptr<GlBackend> create(RenderSystem& rs, Window& w);
    virtual ~GlBackend() = default;
    virtual void draw_frame() = 0;
    virtual bool read_pixels(std::vector<std::uint8_t>& out, int& width, int& height) = 0;
    virtual bool has_frame() const = 0;
    /// The context is OpenGL ES (shaders compiled as GLSL ES 3.00).
    virtual bool gles() const = 0;
    /// Frees the GPU copies of meshes and textures the last frame did not draw.
    virtual void drop_unused() = 0;
    virtual int gpu_meshes() const = 0;
    virtual int gpu_textures() const = 0;
};

/// Where the built assets (fonts/, sounds/) are: $OVERRUN_ASSET_DIR, else beside the
/// executable or up to two folders above it, else the build folder it was compiled in.
std::string asset_dir();

}  // namespace engine
