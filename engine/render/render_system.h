#pragma once
// Rendering: gathers cameras, renderers, lines, particles and screen effects every frame
// and draws them (Phase::Render) when a window is attached; otherwise keeps state only.
//
// Draw calls grow with distinct mesh + texture + queue combinations, not with objects:
// renderers that share a mesh and a texture are drawn instanced in one call, each with
// its own colour and dissolve value.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/render/painter.h"
#include "engine/render/screen_effect.h"

namespace engine {

class Camera;
class MeshRenderer;
class Light;
class PointLight;
class LineRenderer;
class ParticleSystem;
class Overlay;
class Window;
class GlBackend;

struct RenderSettings {
    Vec3 ambient{0.38f, 0.40f, 0.45f};
    bool fog = false;
    Vec3 fog_color{0.5f, 0.55f, 0.6f};
    float fog_start = 30.0f;  // metres
    float fog_end = 150.0f;
    /// Sun shadow map: texels a side (0: no shadows) and how far from the camera it reaches.
    int shadow_size = 2048;
    float shadow_distance = 45.0f;  // metres
    /// Casters smaller than this many shadow-map texels across are left out.
    float shadow_min_texels = 2.0f;
    /// Objects farther than this from a fogged camera are not drawn (0: no limit).
    float draw_distance = 0.0f;
    /// Meshes with a coarser stand-in use it beyond this distance from the world camera (0: never).
    float lod_distance = 0.0f;
    int max_decals = 96;
    int max_point_lights = 4;  // at most kMaxPointLights
    float exposure = 1.15f;
    /// Largest side of the level material textures loaded from now on.
    int texture_size = 1024;
};

/// What phone players pick between: each preset sets shadow size and reach, texture size,
/// decal count, draw distance and point lights.
enum class Quality { Low, Medium, High };
constexpr int kQualityCount = 3;
const char* quality_name(Quality q);
void apply_quality(RenderSettings& s, Quality q);

/// Marks left on walls and ground; cells of the renderer's decal sheet (textures/decals.png).
enum class DecalKind { BulletHole, Blood, BloodPool, Scorch };

struct RenderStats {
    int cameras = 0;
    int draw_calls = 0;  // every GL draw of the frame, UI included
    int world_draw_calls = 0;
    int batches = 0;     // instanced mesh draws
    int objects = 0;     // mesh renderers drawn (over all cameras)
    int culled = 0;
    long triangles = 0;
    int ui_draw_calls = 0;
    int shadow_draw_calls = 0;  // part of world_draw_calls
    long shadow_triangles = 0;  // part of triangles
    int point_lights = 0;       // lighting the last world view
    int skinned_in_view = 0;    // skinned renderers drawn by perspective cameras (zombies in sight)
    int decals = 0;
    double texture_mb = 0.0;    // GPU textures with their mip chains, the shadow map included
    double target_mb = 0.0;     // the window-sized render targets
    double cpu_ms = 0.0;  // time spent in the render phase
};

class RenderSystem final : public System {
public:
    explicit RenderSystem(World& w);
    ~RenderSystem() override;

    void run(Phase phase) override;

    RenderSettings settings;
    const RenderStats& stats() const { return stats_; }

    /// Draws into `w` from now on; false (state only) when GL cannot start. Null detaches.
    bool attach(Window* w);
    bool has_backend() const { return backend_ != nullptr; }
    /// The attached context is OpenGL ES (false without one).
    bool gles() const;
    /// Low memory: frees the GPU copies of meshes and textures the last frame did not
    /// draw (a later use uploads them again).
    void drop_unused_gpu_memory();
    /// Meshes and textures held on the GPU now (0 without a renderer).
    int gpu_meshes() const;
    int gpu_textures() const;
    /// Draws and presents one frame now (run() does this in Phase::Render).
    void draw_frame();
    /// Swap after each drawn frame (on by default; tests may read pixels without it).
    bool present = true;

    /// The next drawn frame is also written to this PNG. False when nothing can draw.
    bool request_screenshot(std::string path);
    /// Writes the last drawn frame to a PNG now (parent folders are created).
    bool save_screenshot(const std::string& path);
    /// Path of the last PNG written (empty if none, or if writing failed).
    const std::string& last_screenshot() const { return last_screenshot_; }
    /// The last drawn frame, RGBA rows top to bottom. False when nothing was drawn.
    bool read_pixels(std::vector<std::uint8_t>& out, int& width, int& height);

    /// Largest amount of an enabled effect of this kind, 0 when none is on.
    float effect_amount(ScreenEffectKind k) const;
    Light* light() const;

    static constexpr int kMaxPointLights = 8;
    /// A decal at `point` on a surface facing `normal`, `size` metres across; the oldest
    /// goes once settings.max_decals are down. `spin` (degrees) turns it on the surface.
    void add_decal(DecalKind kind, Vec3 point, Vec3 normal, float size, float spin = 0.0f);
    void clear_decals();
    struct Decal {
        DecalKind kind;
        Mat4 model;
    };
    /// Oldest first.
    const std::vector<Decal>& decals() const { return decals_; }

    void add_overlay(Overlay* o);
    void remove_overlay(Overlay* o);

    // ---- registration, used by the components
    void add(Camera* c);
    void remove(Camera* c);
    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(Light* l);
    void remove(Light* l);
    void add(PointLight* l);
    void remove(PointLight* l);
    void add(LineRenderer* l);
    void remove(LineRenderer* l);
    void add(ParticleSystem* p);
    void remove(ParticleSystem* p);
    void add(ScreenEffect* e);
    void remove(ScreenEffect* e);

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<PointLight*>& point_lights() const { return point_lights_; }
    const std::vector<LineRenderer*>& lines() const { return lines_; }
    const std::vector<ParticleSystem*>& particle_systems() const { return particles_; }
    const std::vector<Overlay*>& overlays() const { return overlays_; }

    /// The current world's render system.
    static RenderSystem& get();

private:
    void share_view();  // the main camera's view, for animators that pose less out of sight
    friend class GlBackend;
    friend class GlRenderer;
    template <class T>
    static void reg_add(std::vector<T*>& v, T* t);
    template <class T>
    static void reg_remove(std::vector<T*>& v, T* t);
    World& world_;
    std::unique_ptr<GlBackend> backend_;
    Window* window_ = nullptr;
    RenderStats stats_;
    std::string pending_screenshot_;
    std::string last_screenshot_;
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<PointLight*> point_lights_;
    std::vector<Decal> decals_;
    std::vector<LineRenderer*> lines_;
    std::vector<ParticleSystem*> particles_;
    std::vector<ScreenEffect*> effects_;
    std::vector<Overlay*> overlays_;
    std::unique_ptr<Overlay> ui_drawer_;
};

}  // namespace engine
