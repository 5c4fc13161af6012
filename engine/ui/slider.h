#pragma once
// A slider over a range. Setting the value clamps it to min..max (and rounds it when
// whole numbers are on); listeners hear of it only when the value actually changes.
// Pressing or dragging the slider's rect with a pointer sets the value from the pointer.

#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
public:
    Slider() { transition = Transition::None; }

    float value() const { return value_; }
    void set_value(float v) { set(v, true); }
    void set_value_without_notify(float v) { set(v, false); }
    float normalized_value() const;
    void set_normalized_value(float t);

    float min_value() const { return min_; }
    float max_value() const { return max_; }
    bool whole_numbers() const { return whole_; }
    /// These re-clamp the value (and notify if it changes).
    void set_min_value(float v);
    void set_max_value(float v);
    void set_whole_numbers(bool on);

    SliderDirection direction = SliderDirection::LeftToRight;
    /// Optional parts moved with the value: the fill's anchors span 0..value, the handle's
    /// anchors sit at the value along the direction.
    Ref<RectTransform> fill_rect;
    Ref<RectTransform> handle_rect;

    /// Listeners get the new value.
    UiEvent<float>& on_value_changed() { return on_value_changed_; }

    /// The value a pointer at `pos` over a slider drawn at `rect` (screen pixels) picks.
    float value_at(Vec2 pos, const Rect& rect) const;
    void pointer_down(Vec2 pos, const Rect& rect) override;
    void pointer_drag(Vec2 pos, const Rect& rect) override;
    void on_enable() override;

private:
    void set(float v, bool notify);
    float clamp_value(float v) const;
    void update_visuals();

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool whole_ = false;
    float value_ = 0.0f;
    int notify_depth_ = 0;
    UiEvent<float> on_value_changed_;
};

}  // namespace engine
