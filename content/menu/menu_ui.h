#pragma once
// Small builders for menu screens on the reference canvas.

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"
#include "game/common/layers_and_tags.h"

namespace content::menu_ui {

inline constexpr int kUiLayer = game::layers::kUi;

engine::GameObject* node(const std::string& name, engine::Transform* parent);
engine::GameObject* canvas(const std::string& name, int sort_order);
engine::RectTransform* place(engine::GameObject* go, engine::Anchor a, engine::Vec2 offset, engine::Vec2 size);
engine::Image* image(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                     engine::Vec2 size, engine::Vec4 colour);
/// An image that covers what is under it (a screen, a dialog, a bar).
engine::Image* panel(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                     engine::Vec2 size, engine::Vec4 colour);
engine::Text* text(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                   engine::Vec2 size, const std::string& value, int font_size);
/// A button with a centred label child named NAME + "Label". Touch targets stay at least
/// 48 reference pixels on each side.
engine::Button* button(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                       engine::Vec2 size, const std::string& label);
/// A filled bar: returns the fill image (horizontal fill from the left).
engine::Image* bar(engine::Transform* parent, const std::string& name, engine::Anchor a, engine::Vec2 offset,
                   engine::Vec2 size, engine::Vec4 colour, float fill);

}  // namespace content::menu_ui
