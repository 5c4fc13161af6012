/*
 * Keeps a slider's value in range, places its fill and handle by it and tells listeners of
 * changes. Pointer input, range changes and set_normalized_value all pass through set, which
 * stores the value, moves the visuals and then notifies, so a listener sees the slider already
 * updated.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// A listener that keeps moving its own slider would otherwise recurse without end.
constexpr int kMaxNotifyDepth = 8;
}

float Slider::clamp_value(float v) const {
    // NaN compares false with both bounds and would slip past them, so it becomes the minimum
    // first.
    if (std::isnan(v)) v = min_;
    if (v < min_) v = min_;
    if (v > max_) v = max_;
    if (whole_) v = std::round(v);
    return v;
}

void Slider::set(float v, bool notify) {
    v = clamp_value(v);
    // Compared after clamping: asking for 5 on a 0..1 slider already at 1 stays silent.
    if (v == value_) return;
    value_ = v;
    update_visuals();
    if (!notify) return;
    // At the limit the new value and its visuals stay, but listeners are not told of it.
    if (notify_depth_ >= kMaxNotifyDepth) {
        ENGINE_CHECK(false, "slider \"" << name() << "\": value listeners keep changing the value");
        return;
    }
    ++notify_depth_;
    on_value_changed_.invoke(value_);
    --notify_depth_;
}

float Slider::normalized_value() const {
    if (max_ == min_) return 0.0f;
    return (value_ - min_) / (max_ - min_);
}

void Slider::set_normalized_value(float t) { set_value(min_ + (max_ - min_) * t); }

void Slider::set_min_value(float v) {
    min_ = v;
    // Raising the minimum past the maximum drags the maximum along: 0..1 given a minimum of 5
    // becomes 5..5.
    if (max_ < min_) max_ = min_;
    set_value(value_);
}

void Slider::set_max_value(float v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    set_value(value_);
}

void Slider::set_whole_numbers(bool on) {
    whole_ = on;
    set_value(value_);
}

float Slider::value_at(Vec2 pos, const Rect& rect) const {
    float t = 0.0f;
    switch (direction) {
        case SliderDirection::LeftToRight: t = rect.size.x > 0 ? (pos.x - rect.min.x) / rect.size.x : 0.0f; break;
        // Measured from the right edge: for a rect from x = 100 to 300, a pointer at 150 gives 150
        // / 200 = 0.75, which is 7.5 on a 0..10 slider.
        case SliderDirection::RightToLeft: t = rect.size.x > 0 ? (rect.max().x - pos.x) / rect.size.x : 0.0f; break;
        case SliderDirection::BottomToTop: t = rect.size.y > 0 ? (pos.y - rect.min.y) / rect.size.y : 0.0f; break;
        case SliderDirection::TopToBottom: t = rect.size.y > 0 ? (rect.max().y - pos.y) / rect.size.y : 0.0f; break;
    }
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return clamp_value(min_ + (max_ - min_) * t);
}

void Slider::pointer_down(Vec2 pos, const Rect& rect) {
    Selectable::pointer_down(pos, rect);
    set_value(value_at(pos, rect));
}

void Slider::pointer_drag(Vec2 pos, const Rect& rect) {
    if (is_pressed()) set_value(value_at(pos, rect));
}

void Slider::on_enable() {
    Selectable::on_enable();
    update_visuals();
}

void Slider::update_visuals() {
    const float t = normalized_value();
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = horizontal ? 0 : 1;
    if (auto f = fill_rect.get()) {
        // A reversed fill grows from the far edge: at t = 0.3 it spans 0.7..1 and the handle sits
        // at 0.7.
        f->anchor_min[axis] = reversed ? 1.0f - t : 0.0f;
        f->anchor_max[axis] = reversed ? 1.0f : t;
    }
    if (auto h = handle_rect.get()) {
        const float at = reversed ? 1.0f - t : t;
        h->anchor_min[axis] = at;
        h->anchor_max[axis] = at;
    }
}

}  // namespace engine
