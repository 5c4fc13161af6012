/*
 * Holds a widget's pressed and interactable state and shows it on the target graphic. The state
 * changes made here end in refresh_look, where disabled wins over pressed and pressed over normal.
 * It asks the canvas groups at that moment, so a change in a group shows at the next refresh.
 */
#include "engine/ui/selectable.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

void Selectable::set_interactable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // A press does not outlive being switched off: switching on again shows the normal look.
    if (!on) pressed_ = false;
    refresh_look();
}

bool Selectable::is_interactable() const { return interactable_ && groups_allow_interaction(game_object()); }

bool Selectable::accepts_input() const { return is_active_and_enabled() && is_interactable(); }

void Selectable::refresh_look() {
    Graphic* g = target_graphic.get();
    if (!g || transition == Transition::None) return;
    const bool disabled = !is_interactable();
    if (transition == Transition::ColorTint) {
        g->tint = disabled ? disabled_color : (pressed_ ? pressed_color : normal_color);
    } else if (auto img = dynamic_cast<Image*>(g)) {
        img->sprite_override = disabled ? disabled_sprite : (pressed_ ? pressed_sprite : std::string());
    }
}

void Selectable::pointer_down(Vec2, const Rect&) {
    pressed_ = true;
    refresh_look();
}

void Selectable::pointer_up(Vec2, const Rect&, bool) { cancel_press(); }

void Selectable::cancel_press() {
    if (!pressed_) return;
    pressed_ = false;
    refresh_look();
}

void Selectable::awake() {
    if (!target_graphic) target_graphic = get_component<Graphic>();
}

void Selectable::on_enable() { refresh_look(); }

void Selectable::on_disable() { cancel_press(); }

}  // namespace engine
