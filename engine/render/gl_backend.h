#pragma once
// Internal: the OpenGL 3.3 core renderer behind RenderSystem. Shaders stay within the
// OpenGL ES 3.0 subset so the same code can serve phones.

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
};

/// Where the built assets (fonts/, sounds/) are: $OVERRUN_ASSET_DIR, else beside the
/// executable or up to two folders above it, else the build folder it was compiled in.
std::string asset_dir();

}  // namespace engine
