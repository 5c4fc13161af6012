/*
 * Works out a graphic's drawn colour, with group alpha scaling the alpha channel alone, and clamps
 * fill amounts.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/ui/canvas.h"

namespace engine {

Vec4 Graphic::final_color() const {
    Vec4 c = color * tint;
    c.a *= group_alpha(game_object());
    return c;
}

void Image::set_fill_amount(float f) {
    fill_amount_ = std::isnan(f) ? 0.0f : (f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f));
}

}  // namespace engine
