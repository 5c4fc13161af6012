#pragma once
// 9-slice geometry: a sprite's corners keep their size, its edges stretch along one axis
// and its middle along both. Painter coordinates (pixels, top-left origin, y down) and
// texture coordinates (0..1, top-left origin).

#include <array>

#include "engine/math/math.h"
#include "engine/render/painter.h"

namespace engine {

struct SliceQuad {
    Rect2 dst;
    Rect2 uv;
};

struct NineSlice {
    std::array<SliceQuad, 9> quads;
    int count = 0;  // quads of no area are left out
};

/// `border` in texels (left, bottom, right, top) of a `tex_w` x `tex_h` sprite, drawn
/// `pixels_per_texel` screen pixels each. When the rect is narrower (or lower) than its two
/// borders together, both shrink in proportion so the corners meet and never overlap.
NineSlice nine_slice(const Rect2& dst, int tex_w, int tex_h, Vec4 border, float pixels_per_texel);

}  // namespace engine
