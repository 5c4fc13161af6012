#pragma once
// A small UI world: a root canvas and helpers to place widgets on it.

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace engine::test {

struct UiFixture {
    World w;
    UiSystem& ui = w.system<UiSystem>();
    InputSystem& in = w.system<InputSystem>();
    GameObject* canvas_go = make_canvas("Canvas", 0);

    GameObject* make_canvas(const char* name, int sort) {
        GameObject* g = GameObject::create(name);
        g->add_component<Canvas>()->sort_order = sort;
        return g;
    }
    /// An object with a RectTransform placed centred on (x, y) of the default 1280 x 720 canvas.
    GameObject* make_rect(const char* name, Vec2 centre, Vec2 size, GameObject* parent = nullptr) {
        GameObject* g = GameObject::create(name, (parent ? parent : canvas_go)->transform());
        auto rt = g->add_component<RectTransform>();
        rt->place(Anchor::BottomLeft, centre - size * 0.5f, size);
        return g;
    }
    Button* make_button(const char* name, Vec2 centre, Vec2 size = {100, 50}, GameObject* parent = nullptr) {
        GameObject* g = make_rect(name, centre, size, parent);
        g->add_component<Image>();
        return g->add_component<Button>();
    }
    /// Press and release the mouse at `at`, a frame for each.
    void mouse_click(Vec2 at, Vec2 release_at) {
        in.pointer_press(0, at);
        in.pointer_release(0, release_at);
        w.run_frames(2);
    }
    void mouse_click(Vec2 at) { mouse_click(at, at); }
};

}  // namespace engine::test
