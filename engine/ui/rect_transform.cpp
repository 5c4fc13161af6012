/*
 * Resolves anchored rects from the canvas root down to an object. An Anchor preset becomes a pair
 * of points in fractions of the parent, rect_in() turns those into a rect, and canvas_rect_of()
 * applies that for every RectTransform on the way down. Results are in canvas units until
 * screen_rect() converts them.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_area.h"

namespace engine {

// canvas_scale and canvas_size live in screen_area.cpp: they follow the safe area and the
// display's density.

namespace {

struct AnchorPoints {
    Vec2 min, max;
};

// Fractions of the parent with y up. Equal min and max on an axis pin the rect to a point;
// different ones stretch it along that axis.
AnchorPoints anchor_points(Anchor a) {
    switch (a) {
        case Anchor::TopLeft: return {{0, 1}, {0, 1}};
        case Anchor::Top: return {{0.5f, 1}, {0.5f, 1}};
        case Anchor::TopRight: return {{1, 1}, {1, 1}};
        case Anchor::Left: return {{0, 0.5f}, {0, 0.5f}};
        case Anchor::Center: return {{0.5f, 0.5f}, {0.5f, 0.5f}};
        case Anchor::Right: return {{1, 0.5f}, {1, 0.5f}};
        case Anchor::BottomLeft: return {{0, 0}, {0, 0}};
        case Anchor::Bottom: return {{0.5f, 0}, {0.5f, 0}};
        case Anchor::BottomRight: return {{1, 0}, {1, 0}};
        case Anchor::Stretch: return {{0, 0}, {1, 1}};
        case Anchor::StretchTop: return {{0, 1}, {1, 1}};
        case Anchor::StretchMiddle: return {{0, 0.5f}, {1, 0.5f}};
        case Anchor::StretchBottom: return {{0, 0}, {1, 0}};
        case Anchor::StretchLeft: return {{0, 0}, {0, 1}};
        case Anchor::StretchCenter: return {{0.5f, 0}, {0.5f, 1}};
        case Anchor::StretchRight: return {{1, 0}, {1, 1}};
    }
    return {{0.5f, 0.5f}, {0.5f, 0.5f}};
}

}  // namespace

void RectTransform::set_anchor(Anchor a) {
    auto p = anchor_points(a);
    anchor_min = p.min;
    anchor_max = p.max;
}

void RectTransform::place(Anchor a, Vec2 offset, Vec2 size) {
    set_anchor(a);
    // Pivot on the anchor point; centred along stretched directions.
    pivot = Vec2(anchor_min.x == anchor_max.x ? anchor_min.x : 0.5f,
                 anchor_min.y == anchor_max.y ? anchor_min.y : 0.5f);
    anchored_position = offset;
    size_delta = size;
}

Rect RectTransform::rect_in(const Rect& parent) const {
    Rect r;
    // On a stretched axis size_delta is added to the parent's span, so a negative value insets: in
    // a 1000 wide parent, -40 gives 960. On a pinned axis it is the whole size.
    r.size = (anchor_max - anchor_min) * parent.size + size_delta;
    const Vec2 anchor_ref = anchor_min + (anchor_max - anchor_min) * pivot;
    // The pivot point is placed first and the corner derived from it. Pinned top right with pivot
    // (1, 1), offset (-10, -10) and size 100 by 50 in a 1000 by 600 parent, it sits at (990, 590)
    // and min at (890, 540).
    const Vec2 pivot_point = parent.min + anchor_ref * parent.size + anchored_position;
    r.min = pivot_point - pivot * r.size;
    return r;
}

Rect canvas_rect_of(const GameObject* go, Vec2 screen) {
    if (!go) return Rect{Vec2(0.0f), canvas_size(screen)};
    // Tested before the RectTransform, so the root canvas covers the full canvas size whatever its
    // own transform says. A nested Canvas falls through and is laid out like any other object.
    if (auto c = go->get_component<Canvas>(); c && c->is_root()) return Rect{Vec2(0.0f), canvas_size(screen)};
    const Rect parent = canvas_rect_of(go->parent_object(), screen);
    if (auto rt = go->get_component<RectTransform>()) return rt->rect_in(parent);
    // An object without a RectTransform passes its parent's rect on to its children.
    return parent;
}

Rect RectTransform::canvas_rect(Vec2 screen) const { return canvas_rect_of(game_object(), screen); }

Rect RectTransform::screen_rect(Vec2 screen) const { return canvas_to_screen(canvas_rect(screen), screen); }

}  // namespace engine
