#pragma once
// Small builders for UI objects on the reference canvas (1280 x 720), shared by the scenes
// of content/. Every object lands on the UI layer.

#include <string>

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/common/layers_and_tags.h"

namespace content::ui {

inline constexpr int kUiLayer = game::layers::kUi;
/// The smallest touch target, reference pixels.
inline constexpr float kMinTouchTarget = 48.0f;

engine::GameObject* node(const std::string& name, engine::Transform* parent);
/// A root canvas object drawn in `sort_order`.
engine::GameObject* canvas(const std::string& name, int sort_order);
engine::RectTransform* place(engine::GameObject* go, engine::Anchor a, engine::Vec2 offset, engine::Vec2 size);
engine::Text* text(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                   engine::Vec2 size, const std::string& value, int font_size = 28);
engine::Image* image(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                     engine::Vec2 size, engine::Vec4 colour);
/// An image with a Button and a centred label.
engine::Button* button(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                       engine::Vec2 size, const std::string& label);
/// A filled bar: a dark back and a horizontally filled front, returned.
engine::Image* bar(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                   engine::Vec2 size, engine::Vec4 colour, float fill);

}  // namespace content::ui
