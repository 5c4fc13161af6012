/*
 * Turns pointer events on screen rects into virtual button presses and touch-control axis values.
 * Buttons are looked up by name among the inputs, while the stick and the look pad write straight
 * to the touch controls. A press has to be matched by a release, so each control remembers whether
 * it is held and undoes its effect in cancel_press().
 */
#include "engine/ui/on_screen_controls.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace engine {

// [SECTION] OnScreenButton

VirtualInput* OnScreenButton::input() const {
    VirtualInput* v = engine::input().input_with_button(button_name);
    ENGINE_CHECK(v, "on-screen button \"" << name() << "\": no input button named \"" << button_name << "\"");
    return v;
}

void OnScreenButton::awake() {
    Selectable::awake();
    gate_ = get_component<Button>();
}

void OnScreenButton::pointer_down(Vec2 pos, const Rect& rect) {
    // A locked Button on the same object refuses the press before anything is recorded, so
    // holding_ stays false and the later release does nothing.
    if (auto g = gate_.get(); g && !g->is_interactable()) return;
    Selectable::pointer_down(pos, rect);
    if (auto v = input()) {
        v->press(button_name);
        holding_ = true;
    }
}

void OnScreenButton::pointer_up(Vec2 pos, const Rect& rect, bool) { cancel_press(); }

void OnScreenButton::cancel_press() {
    Selectable::cancel_press();
    // holding_ pairs each release with a press made here; a second cancel stops at this line.
    if (!holding_) return;
    holding_ = false;
    if (auto v = input()) v->release(button_name);
}

// [SECTION] OnScreenStick

void OnScreenStick::feed(Vec2 d, const Rect& rect) {
    deflection_ = d;
    auto& tc = engine::input().touch_controls();
    tc.set_axis(horizontal_axis, d.x);
    tc.set_axis(vertical_axis, d.y);
    if (auto k = knob.get()) {
        // The rect is in screen pixels and the knob in reference pixels. With a 200 wide rect and
        // scale 2, a deflection of 0.5 moves the knob 0.5 * 100 / 2 = 25.
        const float s = canvas_scale(engine::World::current().system<UiSystem>().screen_size());
        k->anchored_position = d * (rect.size * 0.5f) / s;
    }
}

void OnScreenStick::pointer_down(Vec2 pos, const Rect& rect) {
    Selectable::pointer_down(pos, rect);
    pointer_drag(pos, rect);
}

void OnScreenStick::pointer_drag(Vec2 pos, const Rect& rect) {
    if (!is_pressed()) return;
    const Vec2 half = rect.size * 0.5f;
    Vec2 d((half.x > 0 ? (pos.x - rect.center().x) / half.x : 0.0f),
           (half.y > 0 ? (pos.y - rect.center().y) / half.y : 0.0f));
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Limits the stick to a circle, keeping its direction: (0.9, 0.9) has length 1.27 and becomes
    // about (0.71, 0.71).
    if (len > 1.0f) d /= len;
    feed(d, rect);
}

void OnScreenStick::cancel_press() {
    // Read before the base call, which ends the press. The empty rect does no harm, since a zero
    // deflection puts the knob at zero whatever the size.
    const bool was = is_pressed();
    Selectable::cancel_press();
    if (was) feed(Vec2(0.0f), Rect{});
}

// [SECTION] LookPad

void LookPad::pointer_down(Vec2 pos, const Rect& rect) {
    Selectable::pointer_down(pos, rect);
    // The first drag is measured from the touch point, so putting a finger down does not itself
    // turn the view.
    last_ = pos;
    feeding_ = true;
    if (!held_button.empty())
        if (auto v = engine::input().input_with_button(held_button)) v->press(held_button);
}

void LookPad::pointer_drag(Vec2 pos, const Rect& rect) {
    if (!is_pressed()) return;
    const float s = canvas_scale(engine::World::current().system<UiSystem>().screen_size());
    const Vec2 d = (pos - last_) / s * sensitivity;
    last_ = pos;
    auto& tc = engine::input().touch_controls();
    tc.set_axis(horizontal_axis, d.x);
    tc.set_axis(vertical_axis, d.y);
    moved_ = true;
}

void LookPad::late_update() {
    // A finger resting on the pad (or none) turns nothing.
    if (feeding_ && !moved_) {
        auto& tc = engine::input().touch_controls();
        tc.set_axis(horizontal_axis, 0.0f);
        tc.set_axis(vertical_axis, 0.0f);
        // After a lift the axes are zeroed once more and feeding stops; while the finger rests,
        // zeroing goes on each frame.
        feeding_ = is_pressed();
    }
    moved_ = false;
}

void LookPad::cancel_press() {
    const bool was = is_pressed();
    Selectable::cancel_press();
    if (!was) return;
    if (!held_button.empty())
        if (auto v = engine::input().input_with_button(held_button)) v->release(held_button);
}

}  // namespace engine
