#pragma once
// Layout of UI objects on the reference canvas.
//
// Screens are laid out on a 1280 x 720 reference canvas. The canvas covers the safe rect
// (engine/ui/screen_area.h: the screen less a notch's insets, letterboxed when portrait)
// and is scaled to it by min(width / 1280, height / 720): a wide screen matches its
// height, a tall one its width, and the canvas grows along the other side (so in reference
// pixels it is always at least 1280 x 720). With the display's density known the scale
// may be smaller, keeping controls' size in millimetres. Rects anchored to a corner or an
// edge stay there.
//
// Units: reference pixels for every RectTransform value; screen pixels for screen rects.
// Both have their origin at the bottom-left corner with y up.
//
// A rect is placed inside its parent's rect (the nearest ancestor with a RectTransform,
// else the canvas) exactly as:
//   size       = (anchor_max - anchor_min) * parent.size + size_delta
//   pivot point= parent.min + lerp(anchor_min, anchor_max, pivot) * parent.size + anchored_position
//   min        = pivot point - pivot * size
// The object's Transform is not used for layout; it gives the parent chain and the
// sibling order (later siblings are drawn on top and hit first).

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

struct Rect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    /// Edges included.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    Rect scaled(float s) const { return Rect{min * s, size * s}; }
    bool operator==(const Rect&) const = default;
};

inline constexpr float kReferenceWidth = 1280.0f;
inline constexpr float kReferenceHeight = 720.0f;

/// Screen pixels per reference pixel for a screen of this size (defined in screen_area.cpp).
float canvas_scale(Vec2 screen_size);
/// The canvas size in reference pixels for a screen of this size.
Vec2 canvas_size(Vec2 screen_size);

enum class Anchor {
    TopLeft, Top, TopRight,
    Left, Center, Right,
    BottomLeft, Bottom, BottomRight,
    Stretch,                                   // all four edges
    StretchTop, StretchMiddle, StretchBottom,  // full width, at one height
    StretchLeft, StretchCenter, StretchRight,  // full height, at one side
};

class RectTransform final : public Component {
public:
    Vec2 anchor_min{0.5f};
    Vec2 anchor_max{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchored_position{0.0f};
    Vec2 size_delta{100.0f, 100.0f};

    /// Sets the anchors only.
    void set_anchor(Anchor a);
    /// The usual way to place a rect: anchors at `a`, the pivot on the same point (centre
    /// for the stretched directions), `offset` from that point and `size` (for stretched
    /// directions, the size relative to the parent: -40 leaves a 20 px margin each side).
    void place(Anchor a, Vec2 offset, Vec2 size);

    /// This rect inside a parent rect (reference pixels).
    Rect rect_in(const Rect& parent) const;
    /// The rect on the canvas, reference pixels, for a screen of this size.
    Rect canvas_rect(Vec2 screen_size) const;
    /// The rect on the screen, screen pixels.
    Rect screen_rect(Vec2 screen_size) const;
};

/// Canvas rect (reference pixels) of any UI object: its own RectTransform if it has one,
/// else its parent's rect; a root Canvas object covers the whole canvas.
Rect canvas_rect_of(const GameObject* go, Vec2 screen_size);

}  // namespace engine
