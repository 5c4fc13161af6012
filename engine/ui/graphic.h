#pragma once
// Things a canvas draws: images, raw images and texts. Headless, they only hold what the
// renderer needs to draw them: colours, sprite and texture names, fill, text, font size,
// alignment. Colours are RGBA, 0..1. The rect comes from the object's RectTransform.

#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Graphic : public Behaviour {
public:
    Vec4 color{1.0f};
    /// Takes part in pointer hit-testing: covers what is drawn below it.
    bool raycast_target = true;

    /// Set by a Button or Slider transition; the renderer multiplies it with `color`.
    Vec4 tint{1.0f};
    /// color * tint * the canvas groups' alpha.
    Vec4 final_color() const;

protected:
    Graphic() = default;
};

enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Graphic {
public:
    std::string sprite;  // by name; "" draws a plain rectangle in `color`
                         // a sprite with a 9-slice border (Texture::slice_border) is drawn
                         // sliced unless the image is filled
    FillMethod fill_method = FillMethod::None;
    /// Where the fill starts: 0 left / bottom / first corner; for radial fills, the
    /// corner or edge counted clockwise from the bottom (as the renderer draws it).
    int fill_origin = 0;
    bool fill_clockwise = true;
    bool preserve_aspect = false;

    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float f);  // clamped to 0..1 (not-a-number reads as 0)

    /// Set by a Button's sprite swap ("" shows `sprite`).
    std::string sprite_override;
    const std::string& shown_sprite() const { return sprite_override.empty() ? sprite : sprite_override; }

private:
    float fill_amount_ = 1.0f;
};

class RawImage final : public Graphic {
public:
    /// A texture made at run time (a video frame, a downloaded picture): the renderer's
    /// handle, 0 none. When 0, `texture_name` names a texture asset instead.
    unsigned texture = 0;
    std::string texture_name;
    /// Part of the texture shown, in texture units (0..1).
    Rect uv_rect{Vec2(0.0f), Vec2(1.0f)};
};

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text final : public Graphic {
public:
    Text() { raycast_target = false; }  // labels and floating texts never swallow touches
    std::string text;
    std::string font;  // "" the game's font
    int font_size = 24;  // reference pixels
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool bold = false;
};

}  // namespace engine
