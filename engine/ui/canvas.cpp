/*
 * Registers enabled canvases with the current world's UiSystem and answers what canvas groups
 * impose on an object. The group queries walk from the object itself up through its parents on
 * each call, so a changed group takes effect at the next query.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace engine {

bool Canvas::is_root() const {
    const GameObject* p = game_object() ? game_object()->parent_object() : nullptr;
    // The walk starts at the parent, so the canvas does not count itself; without an object it is
    // a root.
    for (; p; p = p->parent_object())
        if (p->get_component<Canvas>()) return false;
    return true;
}

void Canvas::on_enable() {
    system_ = &World::current().system<UiSystem>();
    system_->add_canvas(this);
}

void Canvas::on_disable() {
    if (system_) system_->remove_canvas(this);
    // Cleared so that the destructor does not remove the canvas a second time.
    system_ = nullptr;
}

Canvas::~Canvas() {
    if (system_) system_->remove_canvas(this);
}

void CanvasGroup::set_alpha(float a) { alpha_ = std::isnan(a) ? 0.0f : (a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a)); }

void CanvasGroup::set_interactable(bool on) {
    if (interactable_ == on) return;
    // Stored before the refresh, so looks that ask groups_allow_interaction see the new value.
    interactable_ = on;
    // The disabled look of every widget below follows the group.
    if (auto go = game_object())
        for (auto* s : go->get_components_in_children<Selectable>(true)) s->refresh_look();
}

float group_alpha(const GameObject* go) {
    // Two nested groups at 0.5 give 0.25; with no group, or a null object, the result is 1.
    float a = 1.0f;
    for (; go; go = go->parent_object())
        for (auto& c : go->components())
            if (auto g = dynamic_cast<const CanvasGroup*>(c.get())) a *= g->alpha();
    return a;
}

bool groups_allow_interaction(const GameObject* go) {
    for (; go; go = go->parent_object())
        for (auto& c : go->components())
            if (auto g = dynamic_cast<const CanvasGroup*>(c.get()); g && !g->interactable()) return false;
    return true;
}

bool groups_block_raycasts(const GameObject* go) {
    for (; go; go = go->parent_object())
        for (auto& c : go->components())
            if (auto g = dynamic_cast<const CanvasGroup*>(c.get()); g && !g->blocks_raycasts) return false;
    return true;
}

}  // namespace engine
