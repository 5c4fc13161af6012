#pragma once
// Base of the widgets a pointer can press: Button and Slider.
//
// A selectable accepts input when its object is active, the component enabled, its own
// interactable flag set and no CanvasGroup above it says otherwise. Its look follows its
// state (normal, pressed, disabled) on a target graphic, by colour tint or sprite swap.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class Transition { None, ColorTint, SpriteSwap };

class Selectable : public Behaviour {
public:
    Transition transition = Transition::ColorTint;
    /// The graphic whose look changes; the Graphic on the same object when left empty.
    Ref<Graphic> target_graphic;
    Vec4 normal_color{1.0f};
    Vec4 pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
    Vec4 disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
    std::string pressed_sprite;   // "" keeps the image's own sprite
    std::string disabled_sprite;

    bool interactable() const { return interactable_; }
    void set_interactable(bool on);
    /// Own flag and every CanvasGroup above it.
    bool is_interactable() const;
    /// Active in the hierarchy, enabled and interactable: what a finger needs.
    bool accepts_input() const;
    /// Held down by a pointer that pressed it.
    bool is_pressed() const { return pressed_; }

    /// Re-applies the look for the current state; the widgets call it on every change.
    void refresh_look();

    // ---- pointer events, sent by UiSystem; `rect` is the widget's screen rect
    virtual void pointer_down(Vec2 pos, const Rect& rect);
    virtual void pointer_drag(Vec2 /*pos*/, const Rect& /*rect*/) {}
    /// `inside`: released over this widget (nothing covering it).
    virtual void pointer_up(Vec2 pos, const Rect& rect, bool inside);
    /// The press ended without a release (finger cancelled, object hidden).
    virtual void cancel_press();

    void awake() override;
    void on_enable() override;
    void on_disable() override;

protected:
    Selectable() = default;

private:
    bool interactable_ = true;
    bool pressed_ = false;
};

}  // namespace engine
