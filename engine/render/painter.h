#pragma once
// 2D drawing over the world, in drawable pixels with the origin at the top-left.
// The UI drawer and overlays (ads, debug text) use it; calls are only valid inside an
// Overlay::draw, and are batched by texture.

#include <string_view>

#include "engine/math/math.h"
#include "engine/render/text_shaper.h"
#include "engine/render/texture.h"

namespace engine {

struct Rect2 {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, top-left origin
};

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };

class Painter2D {
public:
    virtual ~Painter2D() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// A rectangle; `uv` picks part of the texture (x, y, w, h in 0..1). Null texture: solid.
    virtual void rect(const Rect2& r, Vec4 colour, const Texture* tex = nullptr,
                      const Rect2& uv = Rect2{0, 0, 1, 1}) = 0;
    /// A rect cut radially: a fan about `centre` (0..1 inside the rect, top-left origin)
    /// from `start_deg` (0 up, 90 right: clockwise on screen) sweeping `sweep_deg`
    /// (negative: anticlockwise), pushed out to the rect's edges.
    virtual void radial(const Rect2& r, Vec4 colour, Vec2 centre, float start_deg, float sweep_deg,
                        const Texture* tex = nullptr) = 0;
    /// UTF-8 text, wrapped to the rect's width when `wrap`. `size` is the line height in pixels.
    virtual void text(std::string_view utf8, const Rect2& r, float size, Vec4 colour,
                      TextAlign align = TextAlign::Left, TextVAlign valign = TextVAlign::Top,
                      bool wrap = true) = 0;
    /// Width of one line of text at `size` pixels.
    virtual float text_width(std::string_view utf8, float size) = 0;
    /// The face later text calls use (body until changed).
    virtual void set_font(FontFace) {}
    /// Clips later calls to r (w <= 0: no clip).
    virtual void clip(const Rect2& r) = 0;
    /// Turns the geometry of later calls by `degrees` clockwise on screen about `centre`
    /// (pixels); 0 turns nothing. Clip rects are not turned.
    virtual void set_rotation(float degrees, Vec2 centre) = 0;
};

/// Something drawn after the world and the full-screen effects, by ascending order.
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual int overlay_order() const { return 0; }
    virtual void draw(Painter2D& p) = 0;
};

}  // namespace engine
