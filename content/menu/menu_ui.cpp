/*
 * Builds menu widgets in layers: node makes a named object on the UI layer, place gives it a
 * rectangle, and image and text add a graphic to it. Panels, buttons and bars are composed from
 * image, so a change there reaches them all. Colours, font sizes and insets are fixed here rather
 * than taken from a theme.
 */
#include "content/menu/menu_ui.h"

#include <algorithm>

namespace content::menu_ui {

using namespace engine;

namespace {
constexpr float kMinTouch = 48.0f;
}

GameObject* node(const std::string& name, Transform* parent) {
    GameObject* g = GameObject::create(name, parent);
    g->set_layer(kUiLayer);
    return g;
}

GameObject* canvas(const std::string& name, int sort_order) {
    GameObject* g = node(name, nullptr);
    g->add_component<Canvas>()->sort_order = sort_order;
    return g;
}

RectTransform* place(GameObject* go, Anchor a, Vec2 offset, Vec2 size) {
    auto* r = go->get_component<RectTransform>();
    // An existing RectTransform is reused, so calling place again moves a widget instead of adding
    // a second one.
    if (!r) r = go->add_component<RectTransform>();
    r->place(a, offset, size);
    return r;
}

Image* image(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Vec4 colour) {
    GameObject* g = node(name, parent);
    place(g, a, offset, size);
    auto* i = g->add_component<Image>();
    i->color = colour;
    return i;
}

Image* panel(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Vec4 colour) {
    Image* i = image(parent, name, a, offset, size, colour);
    i->raycast_target = true;
    return i;
}

Text* text(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, const std::string& value,
           int font_size) {
    GameObject* g = node(name, parent);
    place(g, a, offset, size);
    auto* t = g->add_component<Text>();
    t->text = value;
    t->font_size = font_size;
    t->alignment = TextAlignment::MiddleCenter;
    return t;
}

Button* button(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, const std::string& label) {
    // Stretched sides take their size from the parent; fixed ones are kept touchable.
    if (size.x > 0.0f) size.x = std::max(size.x, kMinTouch);
    // A requested 100 by 30 becomes 100 by 48, while zero or a negative inset passes through, as
    // raising it would push a stretched button beyond its parent.
    if (size.y > 0.0f) size.y = std::max(size.y, kMinTouch);
    Image* img = image(parent, name, a, offset, size, Vec4(0.16f, 0.18f, 0.22f, 0.95f));
    auto* b = img->game_object()->add_component<Button>();
    b->target_graphic = img;
    text(img->transform(), name + "Label", Anchor::Stretch, Vec2(0.0f), Vec2(-8.0f, 0.0f), label, 24);
    return b;
}

Image* bar(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Vec4 colour, float fill) {
    Image* back = image(parent, name + "Back", a, offset, size, Vec4(0.0f, 0.0f, 0.0f, 0.6f));
    back->raycast_target = false;
    // The fill is a child of the dark backing and 4 units smaller each way, which leaves a thin
    // rim visible. Callers get only this fill, and reach the backing as its parent.
    Image* front = image(back->transform(), name, Anchor::Stretch, Vec2(0.0f), Vec2(-4.0f), colour);
    front->fill_method = FillMethod::Horizontal;
    front->set_fill_amount(fill);
    front->raycast_target = false;
    return front;
}

}  // namespace content::menu_ui
