#pragma once
// A button with ordered click listeners.

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button final : public Selectable {
public:
    /// Listeners run in the order they were added.
    UiEvent<>& on_click() { return on_click_; }

    /// A click as a finger would make it: runs the listeners only when the button accepts
    /// input (active, enabled, interactable). Returns whether they ran.
    bool click();
    /// Fires the click event whatever the button's state ("fire its click event").
    void invoke_click() { on_click_.invoke(); }

    void pointer_up(Vec2 pos, const Rect& rect, bool inside) override;

private:
    UiEvent<> on_click_;
};

}  // namespace engine
