/*
 * Builds plain UI objects in layers: node makes the object, place gives it a rect, text and image
 * add a graphic, and button and bar combine those. The component builders return the component,
 * from which the caller reaches the object through game_object(). No click handler is attached
 * here; that is left to the caller.
 */
#include "content/controller/ui_parts.h"

#include "engine/ui/canvas.h"

namespace content::ui {

using namespace engine;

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
    // An existing rect is moved rather than a second one added, so place can be called again on
    // the same object.
    auto* r = go->get_component<RectTransform>();
    if (!r) r = go->add_component<RectTransform>();
    r->place(a, offset, size);
    return r;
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

Image* image(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Vec4 colour) {
    GameObject* g = node(name, parent);
    place(g, a, offset, size);
    auto* i = g->add_component<Image>();
    i->color = colour;
    return i;
}

Button* button(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, const std::string& label) {
    Image* img = image(parent, name, a, offset, size, Vec4(0.08f, 0.08f, 0.08f, 0.65f));
    auto* b = img->game_object()->add_component<Button>();
    b->target_graphic = img;
    text(img->transform(), name + "Label", Anchor::Stretch, Vec2(0.0f), Vec2(0.0f), label, 22);
    return b;
}

// The fill is a child of the back, so moving or hiding the whole bar means going through the
// returned front's parent. Neither part takes touches.
Image* bar(Transform* parent, const std::string& name, Anchor a, Vec2 offset, Vec2 size, Vec4 colour, float fill) {
    Image* back = image(parent, name, a, offset, size, Vec4(0.0f, 0.0f, 0.0f, 0.6f));
    Image* front = image(back->transform(), name + "Fill", Anchor::Stretch, Vec2(0.0f), Vec2(-4.0f), colour);
    front->fill_method = FillMethod::Horizontal;
    front->set_fill_amount(fill);
    front->raycast_target = false;
    back->raycast_target = false;
    return front;
}

}  // namespace content::ui
