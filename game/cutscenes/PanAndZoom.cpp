#include "game/cutscenes/PanAndZoom.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/mesh.h"
#include "engine/ui/ui_system.h"

namespace {

constexpr float kWheelAxisPerNotch = 0.1f;

// A value below the lower bound takes it; only otherwise may the upper bound win, so a
// view wider than the map sits at the map's lower edge.
float clamp_low_first(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}

}  // namespace

void PanAndZoom::awake() {
    if (!MapRender || !MapRender->mesh) {
        engine::log::warning("PanAndZoom: no map picture to take the extent from");
        return;
    }
    const engine::Vec3 scale = MapRender->transform()->lossy_scale();
    const engine::Vec3 size = (MapRender->mesh->bounds_max() - MapRender->mesh->bounds_min()) * scale;
    // The map object's position is the reference, not the picture's bounds centre.
    const engine::Vec3 p = MapRender->transform()->position();
    const float half_w = size.x * 0.5f;
    const float half_h = size.y * 0.5f;
    MapMinX = p.x - half_w;
    MapMaxX = p.x + half_w;
    MapMinY = p.y - half_h;
    MapMaxY = p.y + half_h;
}

engine::Vec3 PanAndZoom::ScreenToWorld(engine::Vec2 screen) const {
    if (!MapCam) return engine::Vec3(0.0f);
    engine::Vec2 size(1280.0f, 720.0f);
    if (auto* ui = engine::World::current().find_system<engine::UiSystem>()) size = ui->screen_size();
    // Viewport points are inside the camera's own rect, which need not fill the screen.
    const engine::ViewRect& r = MapCam->rect;
    const engine::Vec2 vp((screen.x / size.x - r.x) / r.width, (screen.y / size.y - r.y) / r.height);
    engine::Vec3 origin, dir;
    MapCam->viewport_point_to_ray(vp, origin, dir);
    return origin;
}

void PanAndZoom::update() {
    if (!MapCam) return;
    engine::InputSystem& in = engine::input();
    engine::Transform* cam = MapCam->transform();

    if (in.pointer_pressed(0)) TouchStart = ScreenToWorld(in.pointer_position());

    if (in.touch_count() == 2) {
        const engine::Touch& a = in.touch(0);
        const engine::Touch& b = in.touch(1);
        const float before = engine::math::length(engine::Vec3((a.position - a.delta) - (b.position - b.delta), 0.0f));
        const float now = engine::math::length(engine::Vec3(a.position - b.position, 0.0f));
        MapZoom((now - before) * 0.7f);
    } else if (in.pointer_held(0)) {
        const engine::Vec3 offset = TouchStart - ScreenToWorld(in.pointer_position());
        // Clamped before the offset is added; the zoom step below clamps again.
        cam->set_position(ClampMapCamera(cam->position()) + offset);
    }

    // The wheel axis reads a tenth per notch (the input counts whole notches), so one
    // notch zooms a tenth of the 100-unit range.
    MapZoom(in.scroll().y * kWheelAxisPerNotch * 100.0f);
}

void PanAndZoom::MapZoom(float Inc) {
    if (!MapCam) return;
    MapCam->orthographic_size = clamp_low_first(MapCam->orthographic_size - Inc, ZoomOutMin, ZoomOutMax);
    MapCam->transform()->set_position(ClampMapCamera(MapCam->transform()->position()));
}

engine::Vec3 PanAndZoom::ClampMapCamera(engine::Vec3 TargetPos) const {
    if (!MapCam) return TargetPos;
    const float h = MapCam->orthographic_size;
    const float w = h * MapCam->aspect();
    return engine::Vec3(clamp_low_first(TargetPos.x, MapMinX + w, MapMaxX - w),
                        clamp_low_first(TargetPos.y, MapMinY + h, MapMaxY - h), TargetPos.z);
}
