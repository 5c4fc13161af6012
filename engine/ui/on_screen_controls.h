#pragma once
// The touch controls drawn on screen: they turn fingers on their rects into the named
// buttons and axes of the two touch-control inputs (engine/input). Values are fed to the
// input in Phase::Input, so behaviours read them from the next frame on.

#include <string>

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

class VirtualInput;

/// Holds a virtual button ("Reload", "Jump", "Fire1") while a finger is on it.
/// When the object also has a Button, that button's interactable state gates this one.
class OnScreenButton final : public Selectable {
public:
    OnScreenButton() { transition = Transition::None; }
    std::string button_name;

    void pointer_down(Vec2 pos, const Rect& rect) override;
    void pointer_up(Vec2 pos, const Rect& rect, bool inside) override;
    void cancel_press() override;
    void awake() override;

private:
    VirtualInput* input() const;
    Ref<Selectable> gate_;
    bool holding_ = false;
};

/// A stick: the finger's offset from the rect's centre, over half the rect's size and
/// limited to length 1, feeds two axes (-1..1); they return to 0 when the finger lifts.
class OnScreenStick final : public Selectable {
public:
    OnScreenStick() { transition = Transition::None; }
    std::string horizontal_axis = "Horizontal";
    std::string vertical_axis = "Vertical";
    /// Moved to show the deflection (anchored position, reference pixels); optional.
    Ref<RectTransform> knob;

    Vec2 deflection() const { return deflection_; }
    void pointer_down(Vec2 pos, const Rect& rect) override;
    void pointer_drag(Vec2 pos, const Rect& rect) override;
    void cancel_press() override;

private:
    void feed(Vec2 d, const Rect& rect);
    Vec2 deflection_{0.0f};
};

/// A look pad: finger movement feeds two axes as a per-frame delta (reference pixels times
/// `sensitivity`), 0 in frames without movement; an optional button is held while touched.
class LookPad final : public Selectable {
public:
    LookPad() { transition = Transition::None; }
    std::string horizontal_axis = "Mouse X";
    std::string vertical_axis = "Mouse Y";
    std::string held_button;  // "LookAtT": the tutorial waits for the player to touch the pad
    float sensitivity = 0.1f;

    void pointer_down(Vec2 pos, const Rect& rect) override;
    void pointer_drag(Vec2 pos, const Rect& rect) override;
    void cancel_press() override;
    void late_update() override;

private:
    Vec2 last_{0.0f};
    bool moved_ = false;
    bool feeding_ = false;
};

}  // namespace engine
