/*
 * Runs the click listeners when a pointer is released inside the button, provided it accepts
 * input.
 */
#include "engine/ui/button.h"

namespace engine {

bool Button::click() {
    if (!accepts_input()) return false;
    on_click_.invoke();
    return true;
}

void Button::pointer_up(Vec2 pos, const Rect& rect, bool inside) {
    Selectable::pointer_up(pos, rect, inside);
    if (inside) click();
}

}  // namespace engine
