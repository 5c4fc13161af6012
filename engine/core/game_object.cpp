/*
 * Keeps an object's active flag, takes in its components and passes messages by name to its
 * behaviours. An object is active in the hierarchy only if it and all its parents are, so that
 * state is worked out by walking up each time and not stored. All three send functions rest on
 * deliver(), which handles one object and returns how many behaviours took the message; they
 * differ in how they walk the tree.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject* GameObject::create(std::string name, Transform* parent) {
    return World::current().create_object(std::move(name), parent);
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::set_layer(int l) {
    if (l < 0 || l > 31) {
        // Where checks do not stop the program, the old layer stays in force.
        ENGINE_CHECK(false, "layer " << l << " out of 0..31 on " << name_);
        return;
    }
    layer_ = l;
}

bool GameObject::active_in_hierarchy() const {
    for (const GameObject* g = this; g; g = g->parent_object())
        if (!g->active_self_) return false;
    return true;
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    // The handle is cleared once the object is dead; the world must not hear of changes to it.
    if (!handle()->object) return;
    // Read before the flag changes, so the world can compare. Under an inactive parent it is false
    // before and after, whatever this object's own flag does.
    bool was = active_in_hierarchy();
    active_self_ = on;
    World::current().on_active_changed(this, was);
}

GameObject* GameObject::parent_object() const {
    Transform* p = transform_ ? transform_->parent() : nullptr;
    return p ? p->game_object() : nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    if (destroy_pending() || !handle()->object) {
        ENGINE_CHECK(false, "component added to a destroyed object " << name_);
        // Keep it owned so the caller's pointer stays valid; it never runs.
    }
    // The owner must be set before the world is told of the component below.
    c->game_object_ = this;
    c->take_type_id();
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (!destroy_pending()) World::current().on_component_added(raw);
}

int GameObject::deliver(std::string_view name, const MessageArg& arg) {
    int n = 0;
    // Walked by index with the size read anew: a handler may add a component, which can reallocate
    // the vector and would break iterators. The added one is then reached in this same pass.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        auto* b = components_[i]->as<Behaviour>();
        if (b && !b->destroy_pending() && b->call(name, arg)) ++n;
    }
    return n;
}

int GameObject::broadcast(std::string_view name, const MessageArg& arg) {
    int n = deliver(name, arg);
    // Copy: handlers may reparent or create children.
    auto kids = transform_->children();
    // Activity is checked just before each child's turn, so one switched off by an earlier handler
    // is skipped with its whole subtree. The starting object itself is not checked.
    for (Transform* c : kids)
        if (c->game_object()->active_in_hierarchy()) n += c->game_object()->broadcast(name, arg);
    return n;
}

static void report_no_receiver(int n, std::string_view name, SendOptions opt) {
    if (n == 0 && opt == SendOptions::RequireReceiver)
        log::error(str("SendMessage ", name, " has no receiver!"));
}

int GameObject::send_message(std::string_view name, const MessageArg& arg, SendOptions opt) {
    int n = deliver(name, arg);
    report_no_receiver(n, name, opt);
    return n;
}

int GameObject::broadcast_message(std::string_view name, const MessageArg& arg, SendOptions opt) {
    int n = broadcast(name, arg);
    report_no_receiver(n, name, opt);
    return n;
}

int GameObject::send_message_upwards(std::string_view name, const MessageArg& arg, SendOptions opt) {
    int n = 0;
    // The parent is looked up after delivery, so a handler that reparents the object changes the
    // route. Inactive parents receive the message too.
    for (GameObject* g = this; g; g = g->parent_object()) n += g->deliver(name, arg);
    report_no_receiver(n, name, opt);
    return n;
}

}  // namespace engine
