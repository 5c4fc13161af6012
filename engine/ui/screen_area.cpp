#include "engine/ui/screen_area.h"

#include <algorithm>

namespace engine {

namespace {
ScreenArea g_area;
}

void set_screen_area(const ScreenArea& a) {
    g_area = a;
    g_area.left = std::max(0.0f, a.left);
    g_area.top = std::max(0.0f, a.top);
    g_area.right = std::max(0.0f, a.right);
    g_area.bottom = std::max(0.0f, a.bottom);
    g_area.dpi = std::max(0.0f, a.dpi);
}

const ScreenArea& screen_area() { return g_area; }

Rect game_viewport(Vec2 screen) {
    if (screen.y <= screen.x) return Rect{Vec2(0.0f), screen};
    const float band = screen.x * 9.0f / 16.0f;
    return Rect{Vec2(0.0f, (screen.y - band) * 0.5f), Vec2(screen.x, band)};
}

Rect safe_rect(Vec2 screen) {
    const Rect vp = game_viewport(screen);
    // Both sides keep the larger inset: the canvas centre stays the screen centre, where the
    // camera looks and the crosshair sits, and a phone turned to its other landscape side
    // (the notch moves across) keeps the same layout.
    const float ix = std::max(g_area.left, g_area.right), iy = std::max(g_area.top, g_area.bottom);
    // The insets are measured from the screen's edges; letterbox bars may already cover them.
    const float x0 = std::max(vp.min.x, ix), x1 = std::min(vp.max().x, screen.x - ix);
    const float y0 = std::max(vp.min.y, iy), y1 = std::min(vp.max().y, screen.y - iy);
    // Insets wider than the screen leave one pixel in the middle rather than nothing.
    const Vec2 size(std::max(1.0f, x1 - x0), std::max(1.0f, y1 - y0));
    return Rect{Vec2((x0 + x1) * 0.5f, (y0 + y1) * 0.5f) - size * 0.5f, size};
}

Rect canvas_to_screen(const Rect& r, Vec2 screen) {
    const float s = canvas_scale(screen);
    return Rect{safe_rect(screen).min + r.min * s, r.size * s};
}

float canvas_scale(Vec2 screen) {
    const Vec2 safe = safe_rect(screen).size;
    float s = std::min(safe.x / kReferenceWidth, safe.y / kReferenceHeight);
    if (!(s > 0.0f)) return 1.0f;
    if (g_area.dpi > 0.0f) s = std::min(s, g_area.dpi / kMmPerInch * kReferencePixelMm);
    return s;
}

Vec2 canvas_size(Vec2 screen) { return safe_rect(screen).size / canvas_scale(screen); }

}  // namespace engine
