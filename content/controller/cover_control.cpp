/*
 * Keeps one UI object lying over another control by copying that control's canvas rect into its
 * own RectTransform, on enable and again in late update. The control may be set directly or found
 * by button name. A failed lookup leaves the rect as it was and is tried again some frames later.
 */
#include "content/controller/cover_control.h"

#include "engine/core/world.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace content {

using namespace engine;

namespace {
constexpr int kSearchEvery = 15;
}

GameObject* CoverControl::find_touch_button(const std::string& name) {
    GameObject* hidden = nullptr;
    for (OnScreenButton* b : World::current().find_objects_of_type<OnScreenButton>(true)) {
        if (b->button_name != name || b->game_object()->destroy_pending()) continue;
        // active_self ignores the parents, so a button still counts as shown while the whole pad
        // above it is switched off.
        if (b->game_object()->active_self()) return b->game_object();
        if (!hidden) hidden = b->game_object();
    }
    return hidden;
}

void CoverControl::on_enable() {
    frames_to_search_ = 0;
    cover();
}

void CoverControl::late_update() { cover(); }

void CoverControl::cover() {
    // Counting down before the test makes a count of 0 search at once; after a miss the next
    // search comes 15 calls later.
    if (!target && !button_name.empty() && --frames_to_search_ <= 0) {
        target = find_touch_button(button_name);
        frames_to_search_ = kSearchEvery;
    }
    GameObject* t = target.get();
    auto* rt = game_object()->get_component<RectTransform>();
    if (!t || !rt) return;
    // Both canvases span the whole screen, so the control's canvas rect is ours to take.
    const Rect r = canvas_rect_of(t, World::current().system<UiSystem>().screen_size());
    rt->anchor_min = rt->anchor_max = Vec2(0.0f);
    rt->pivot = Vec2(0.0f);
    rt->anchored_position = r.min - Vec2(margin);
    rt->size_delta = r.size + Vec2(2.0f * margin);
}

}  // namespace content
