#pragma once
// A view into the world. Cameras draw in order of `depth` (lowest first), each into its
// viewport; a weapon camera sits on top of the world camera with clear_flags = DepthOnly
// and a culling mask that keeps only the weapon layer.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class RenderSystem;

enum class ClearFlags { Color, DepthOnly, Nothing };

/// Normalised viewport rect: 0..1 of the screen, origin bottom-left.
struct ViewRect {
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
};

class Camera : public Behaviour {
public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.1f;       // metres
    float far_clip = 1000.0f;
    bool orthographic = false;
    float orthographic_size = 5.0f;  // half the view height, metres
    float depth = 0.0f;
    std::uint32_t culling_mask = 0xffffffffu;  // bit n draws layer n
    ClearFlags clear_flags = ClearFlags::Color;
    Vec4 background{0.19f, 0.22f, 0.27f, 1.0f};
    ViewRect rect;
    bool fog = true;  // the scene's fog (render settings) applies to this view
    /// Surfaces drawn in their texture's mean colour, lit but without texture or normal
    /// map (a small map view, where textures would shrink to their mean anyway): objects
    /// then batch by mesh alone.
    bool plain_surfaces = false;

    void awake() override;
    void on_destroy() override;

    /// The enabled camera tagged "MainCamera" (else the enabled one of lowest depth).
    static Camera* main();

    /// Width / height of the camera's pixel rect; set by the renderer each frame
    /// (16:9 until a frame has been drawn, and in headless runs).
    float aspect() const { return aspect_; }
    void set_aspect(float a) { aspect_ = a > 0 ? a : aspect_; }
    /// The screen pixels (bottom-left origin) this camera draws into on a screen of this
    /// size: `rect` is a share of the game's viewport (all of a landscape screen, a band of
    /// an upright one; engine/ui/screen_area.h), not of the screen.
    Rect pixel_rect(Vec2 screen) const;
    /// Sets `rect` so that the camera draws into `px` (screen pixels) on such a screen.
    void set_pixel_rect(const Rect& px, Vec2 screen);
    Mat4 view_matrix() const;
    Mat4 projection_matrix() const;
    /// World point to viewport coordinates: x, y in 0..1 (bottom-left origin), z the
    /// distance in front of the camera (negative behind it).
    Vec3 world_to_viewport_point(Vec3 p) const;
    /// Ray through a viewport point (0..1): origin and unit direction.
    void viewport_point_to_ray(Vec2 vp, Vec3& origin, Vec3& direction) const;

private:
    friend class RenderSystem;
    float aspect_ = 16.0f / 9.0f;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
