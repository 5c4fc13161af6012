/*
 * Keeps cameras and map buttons lined up with frames on the menu canvas. After each update one
 * behaviour fits a camera's view rect to its frame, and the other projects world positions through
 * the map camera to place the buttons.
 */
#include "content/menu/menu_map.h"

#include "engine/core/world.h"
#include "engine/render/icons.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace content {

using namespace engine;

void FrameCamera::late_update() {
    auto* cam = game_object()->get_component<Camera>();
    UiSystem* ui = World::current().find_system<UiSystem>();
    if (!cam || !Frame || !ui) return;
    const Vec2 screen = ui->screen_size();
    const Rect px = ui->screen_rect(Frame.get());
    // A frame without height would make the aspect below divide by zero.
    if (screen.x <= 0.0f || screen.y <= 0.0f || px.size.y <= 0.0f) return;
    cam->set_pixel_rect(px, screen);
    cam->set_aspect(px.size.x / px.size.y);
}

void MenuMapView::on_enable() {
    if (MapCam) MapCam->game_object()->set_active(true);
    // Headless runs draw nothing: they never read the picture.
    RenderSystem* rs = World::current().find_system<RenderSystem>();
    // The texture check makes this a one-time load.
    if (Picture && rs && rs->has_backend() && !Picture->material().texture)
        Picture->material().texture = icons::picture("city_map");
    // Places the pins at once, so they do not show a frame at stale positions.
    late_update();
}

void MenuMapView::on_disable() {
    if (MapCam) MapCam->game_object()->set_active(false);
}

void MenuMapView::late_update() {
    if (!MapCam || !MapFrame) return;
    auto* frame = MapFrame->get_component<RectTransform>();
    if (!frame) return;
    Vec2 screen(kReferenceWidth, kReferenceHeight);
    if (UiSystem* ui = World::current().find_system<UiSystem>()) screen = ui->screen_size();
    const Rect r = canvas_rect_of(MapFrame.get(), screen);
    for (Pin& p : Pins) {
        if (!p.button) continue;
        const Vec3 vp = MapCam->world_to_viewport_point(p.world);
        // The viewport runs from 0 to 1, and a pin exactly on the border still counts as seen.
        const bool seen = vp.x >= 0.0f && vp.x <= 1.0f && vp.y >= 0.0f && vp.y <= 1.0f;
        p.button->game_object()->set_active(seen);
        if (!seen) continue;
        auto* rt = p.button->game_object()->get_component<RectTransform>();
        // Buttons are children of the frame, anchored at its bottom-left corner.
        rt->anchor_min = rt->anchor_max = Vec2(0.0f);
        rt->pivot = Vec2(0.5f);
        // In a 900 x 600 frame, a viewport point of (0.5, 0.25) lands at (450, 150).
        rt->anchored_position = Vec2(vp.x * r.size.x, vp.y * r.size.y);
    }
}

}  // namespace content
