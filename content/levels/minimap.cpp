#include "content/levels/minimap.h"

#include "content/ui/ui_kit.h"
#include "content/player/player_prefabs.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/common/layers_and_tags.h"
#include "shell/Minimap_Script.h"

namespace content::level {

using namespace engine;

void MinimapView::late_update() {
    Camera* cam = camera.get();
    RectTransform* f = frame.get();
    if (!cam || !f) return;
    const Vec2 screen = World::current().system<UiSystem>().screen_size();
    const Rect r = f->screen_rect(screen);
    cam->set_pixel_rect(r, screen);
}

GameObject* build_minimap(GameObject* mission_hud, Transform* player) {
    Transform* hud = mission_hud->transform();
    GameObject* frame = ui::node("MinimapFrame", hud);
    RectTransform* frame_rect = ui::place(frame, Anchor::TopLeft, kMinimapOffset, Vec2(kMinimapSize));
    // The player's mark: the map turns with the heading, so straight up is always ahead.
    Image* mark = ui::image(frame->transform(), "MinimapPlayer", Anchor::Center, Vec2(0.0f), Vec2(14.0f),
                            Vec4(0.2f, 0.9f, 0.3f, 1.0f));
    mark->sprite = "circle";
    mark->raycast_target = false;

    GameObject* cam_go = GameObject::create("MinimapCamera", hud);
    auto* cam = cam_go->add_component<Camera>();
    cam->orthographic = true;
    cam->orthographic_size = kMinimapMetres;
    cam->near_clip = 1.0f;
    cam->far_clip = Minimap_Script::kHeight + 100.0f;
    cam->depth = 10.0f;  // over the world and the weapon
    cam->culling_mask = ~((1u << ui::kUiLayer) | (1u << game::layers::kWeapon));
    cam->background = Vec4(0.08f, 0.1f, 0.08f, 1.0f);
    cam->fog = false;  // seen from this high, the street's fog would hide it all
    cam->plain_surfaces = true;  // 140 pixels for 44 m: textures would average out anyway
    auto* follow = cam_go->add_component<Minimap_Script>();
    follow->PlayerPosition = player;
    auto* view = cam_go->add_component<MinimapView>();
    view->frame = frame_rect;
    view->camera = cam;
    return cam_go;
}

}  // namespace content::level
