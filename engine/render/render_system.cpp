/*
 * Runs the render phase: it passes the main camera's view to the animation system, then has the
 * backend draw, writes a requested screenshot, presents the window and records the time taken. A
 * backend exists only after a successful attach; without one, drawing does nothing and the GPU
 * queries return zero or false.
 */
#include "engine/render/render_system.h"

#include <stb_image_write.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "engine/anim/animation_system.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/ui_drawer.h"
#include "engine/window/window.h"

namespace engine {

RenderSystem::RenderSystem(World& w) : world_(w), ui_drawer_(std::make_unique<UiDrawer>(w)) {
    w.subscribe(Phase::Render, this);
    add_overlay(ui_drawer_.get());
}

// Defined here because destroying the unique_ptr needs the full GlBackend type, which the header
// only forward-declares.
RenderSystem::~RenderSystem() = default;

bool RenderSystem::attach(Window* w) {
    // The old backend goes first, so a failed attach leaves the system detached; window_ is set
    // only once a new backend exists.
    backend_.reset();
    window_ = nullptr;
    if (!w || !w->is_open()) return false;
    backend_ = GlBackend::create(*this, *w);
    if (!backend_) {
        log::warning("render: OpenGL renderer unavailable; drawing nothing");
        return false;
    }
    window_ = w;
    return true;
}

bool RenderSystem::gles() const { return backend_ && backend_->gles(); }
void RenderSystem::drop_unused_gpu_memory() {
    if (backend_) backend_->drop_unused();
}
int RenderSystem::gpu_meshes() const { return backend_ ? backend_->gpu_meshes() : 0; }
int RenderSystem::gpu_textures() const { return backend_ ? backend_->gpu_textures() : 0; }

void RenderSystem::run(Phase phase) {
    if (phase != Phase::Render) return;
    // Comes before the backend check so that animators get a view even when nothing is drawn.
    share_view();
    if (backend_) draw_frame();
}

void RenderSystem::share_view() {
    auto* anim = world_.find_system<AnimationSystem>();
    if (!anim) return;
    const Camera* c = Camera::main();
    if (!c || c->orthographic) {
        anim->clear_view();
        return;
    }
    AnimationView v;
    v.eye = c->transform()->position();
    v.forward = c->transform()->forward();
    const float t = std::tan(c->field_of_view * 0.5f * math::kDeg2Rad);
    // Half-angle in radians of a cone reaching the view's corners, not just its top edge: 60
    // degrees at 16:9 gives t = 0.577, times 2.04, so about 49.7 degrees.
    v.half_angle = std::atan(t * std::sqrt(1.0f + c->aspect() * c->aspect()));
    anim->set_view(v);
}

void RenderSystem::draw_frame() {
    if (!backend_) return;
    auto t0 = std::chrono::steady_clock::now();
    backend_->draw_frame();
    if (!pending_screenshot_.empty()) {
        std::string path = std::move(pending_screenshot_);
        // A moved-from string has no guaranteed value, so clearing it makes each request run once,
        // even if the write fails.
        pending_screenshot_.clear();
        save_screenshot(path);
    }
    // Swapping comes after the screenshot because a back buffer's contents are undefined once
    // swapped. The time below includes both.
    if (present && window_) window_->swap();
    stats_.cpu_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

bool RenderSystem::save_screenshot(const std::string& path) {
    // Cleared up front so that any failure below leaves the path empty.
    last_screenshot_.clear();
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!backend_ || !backend_->read_pixels(px, w, h)) {
        log::error(str("render: no frame to write to ", path));
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // With an error code this does not throw; a folder that could not be made shows up as a failed
    // write.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
        log::error(str("render: cannot write screenshot ", path));
        return false;
    }
    last_screenshot_ = path;
    log::info(str("render: screenshot written to ", path));
    // What the frame held, for checks of the picture beyond its pixels.
    log::info(str("render: frame stats: ", stats_.draw_calls, " draw calls, ", stats_.triangles, " triangles, ",
                  stats_.skinned_in_view, " skinned in view, shadows ", stats_.shadow_draw_calls > 0 ? "on" : "off"));
    return true;
}

bool RenderSystem::request_screenshot(std::string path) {
    if (!backend_ || path.empty()) return false;
    // A second request before the next frame replaces the first.
    pending_screenshot_ = std::move(path);
    return true;
}

bool RenderSystem::read_pixels(std::vector<std::uint8_t>& out, int& width, int& height) {
    return backend_ && backend_->read_pixels(out, width, height);
}

}  // namespace engine
