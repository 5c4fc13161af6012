#pragma once
// The part of the screen the game may use, and how dense its pixels are.
//
// Landscape only. A screen taller than wide is letterboxed: the game (world and UI) gets a
// 16:9 band across the middle, black above and below. Phones never get there: their builds
// lock the orientation to landscape; a desktop window can still be resized to portrait.
//
// Safe area: insets in screen pixels that the UI keeps out of (a notch, rounded corners,
// the home indicator). The world is still drawn under them; every control and text of
// every canvas is laid out inside the rest (the "safe rect"). Each inset is applied on
// both opposite sides (the larger of left and right, of top and bottom), so the canvas
// centre is the screen centre where the camera looks, and turning the phone to its other
// landscape side moves nothing.
//
// Density: with the display's density known (dpi > 0) controls keep their size in
// millimetres. The rule: one reference pixel (engine/ui/rect_transform.h) is 0.1 mm,
// unless the reference canvas (1280 x 720) would then not fit the safe rect; then the
// canvas is fitted as without a density. So a 96-pixel button is 9.6 mm on a 160-dpi
// tablet and 9.1 mm on a 400-dpi 2400 x 1080 phone (fitted). Without a density the canvas
// is always fitted to the safe rect (desktop windows, where the player sits further off).
//
// Screen pixels, origin bottom-left, y up, as everywhere in the UI.

#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

struct ScreenArea {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;  // insets, screen pixels
    float dpi = 0.0f;                                             // 0: unknown
};

inline constexpr float kReferencePixelMm = 0.1f;
inline constexpr float kMmPerInch = 25.4f;

/// Process-wide; the app sets it from the display (or --safe-area / --dpi).
void set_screen_area(const ScreenArea& a);
const ScreenArea& screen_area();

/// The game's part of a screen of this size: all of a landscape screen, a centred 16:9
/// band of a portrait one.
Rect game_viewport(Vec2 screen_size);
/// Where the UI goes: the game viewport less the insets (never smaller than 1 x 1).
Rect safe_rect(Vec2 screen_size);
/// A canvas rect (reference pixels) on the screen (screen pixels).
Rect canvas_to_screen(const Rect& canvas_rect, Vec2 screen_size);

}  // namespace engine
