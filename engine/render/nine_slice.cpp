/*
 * Cuts a destination rectangle and its texture into a three by three grid using four cut positions
 * per axis, then emits the cells that have area, row by row from the top left.
 */
#include "engine/render/nine_slice.h"

#include <algorithm>

namespace engine {

NineSlice nine_slice(const Rect2& dst, int tex_w, int tex_h, Vec4 border, float pixels_per_texel) {
    NineSlice out;
    if (tex_w <= 0 || tex_h <= 0 || dst.w <= 0.0f || dst.h <= 0.0f) return out;
    const float tw = static_cast<float>(tex_w), th = static_cast<float>(tex_h);
    // Texel borders, never past the texture's own middle.
    float l = std::clamp(border.x, 0.0f, tw), r = std::clamp(border.z, 0.0f, tw - l);
    // Left and top are clamped first, and right and bottom get what remains: on a 64-texel side,
    // borders of 40 and 40 become 40 and 24.
    float t = std::clamp(border.w, 0.0f, th), b = std::clamp(border.y, 0.0f, th - t);
    const float s = std::max(pixels_per_texel, 0.0f);
    float pl = l * s, pr = r * s, pt = t * s, pb = b * s;
    // Only the screen sizes shrink, so corners are scaled, not cropped: two 40-pixel borders in a
    // 60-pixel rect give k = 0.75 and 30 each, leaving an empty middle column that the loop skips.
    if (pl + pr > dst.w) {
        const float k = dst.w / (pl + pr);
        pl *= k;
        pr *= k;
    }
    if (pt + pb > dst.h) {
        const float k = dst.h / (pt + pb);
        pt *= k;
        pb *= k;
    }
    const float xs[4] = {dst.x, dst.x + pl, dst.x + dst.w - pr, dst.x + dst.w};
    const float ys[4] = {dst.y, dst.y + pt, dst.y + dst.h - pb, dst.y + dst.h};
    const float us[4] = {0.0f, l / tw, 1.0f - r / tw, 1.0f};
    const float vs[4] = {0.0f, t / th, 1.0f - b / th, 1.0f};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const float w = xs[col + 1] - xs[col], h = ys[row + 1] - ys[row];
            if (w <= 0.0f || h <= 0.0f) continue;
            out.quads[static_cast<std::size_t>(out.count++)] = {
                Rect2{xs[col], ys[row], w, h}, Rect2{us[col], vs[row], us[col + 1] - us[col], vs[row + 1] - vs[row]}};
        }
    return out;
}

}  // namespace engine
