/*
 * Implements the parts of components that depend on the object they sit on or on the running
 * world. Name, tag and transform come from the owning GameObject, with an empty or null answer
 * while there is none. Behaviour keeps its own list of named handlers for call to search, and
 * passes coroutines, delayed calls and enable changes to whichever world is current.
 */
#include "engine/core/component.h"

#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

namespace detail {

std::uint32_t component_type_id(const std::type_info& t) {
    static std::mutex m;
    static std::unordered_map<std::type_index, std::uint32_t> ids;
    std::lock_guard<std::mutex> lock(m);
    // The size is read before the insertion, so new types get 0, 1, 2 and so on, while a known
    // type keeps its id. These ids index the component_is_a tables.
    auto [it, fresh] = ids.try_emplace(std::type_index(t), static_cast<std::uint32_t>(ids.size()));
    (void)fresh;
    return it->second;
}

}  // namespace detail

Transform* Component::transform() const { return game_object_ ? game_object_->transform() : nullptr; }

const std::string& Component::name() const {
    // A reference is returned, so the fallback must outlive the call.
    static const std::string none;
    return game_object_ ? game_object_->name() : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return game_object_ ? game_object_->tag() : none;
}

bool Component::compare_tag(std::string_view t) const { return game_object_ && game_object_->compare_tag(t); }

Behaviour::~Behaviour() = default;

// An override that calls this base version sets the flag too, which asks the world to stop calling
// it.
void Behaviour::fixed_update() { no_fixed_update_ = true; }
void Behaviour::update() { no_update_ = true; }
void Behaviour::late_update() { no_late_update_ = true; }

void Behaviour::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // With no object, or with destruction pending, only the flag changes and the world isn't told.
    if (game_object() && !destroy_pending()) World::current().on_enabled_changed(this);
}

bool Behaviour::is_active_and_enabled() const {
    return enabled_ && game_object() && game_object()->active_in_hierarchy();
}

CoroutineHandle Behaviour::start_coroutine(Coroutine c) { return World::current().start_coroutine(this, std::move(c)); }

void Behaviour::stop_coroutine(const CoroutineHandle& h) {
    // Only leaves a request in the shared state; nothing is ended here. An empty handle is
    // ignored.
    if (h.state()) h.state()->stop_requested = true;
}

void Behaviour::stop_all_coroutines() { World::current().stop_coroutines(this); }

void Behaviour::expose(std::string name, std::function<void()> op) {
    // Shares one list with on_message, so registering the same name either way replaces the
    // earlier handler.
    on_message(std::move(name), [op = std::move(op)](const MessageArg&) { op(); });
}

void Behaviour::on_message(std::string name, MessageHandler handler) {
    for (auto& h : handlers_) {
        if (h.first == name) {
            h.second = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(std::move(name), std::move(handler));
}

bool Behaviour::call(std::string_view name, const MessageArg& arg) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].first == name) {
            // Copy: the handler may register others and move the vector.
            MessageHandler h = handlers_[i].second;
            h(arg);
            return true;
        }
    }
    return false;
}

bool Behaviour::has_operation(std::string_view name) const {
    for (auto& h : handlers_)
        if (h.first == name) return true;
    return false;
}

// The negative rate marks a call that doesn't repeat; invoke_repeating passes only positive ones.
void Behaviour::invoke(std::string name, float delay) { World::current().add_invoke(this, std::move(name), delay, -1.0f); }

void Behaviour::invoke_repeating(std::string name, float delay, float rate) {
    ENGINE_CHECK(rate > 0.0f, "invoke_repeating needs a positive rate: " << name);
    World::current().add_invoke(this, std::move(name), delay, rate > 0.0f ? rate : 0.0001f);
}

void Behaviour::cancel_invoke(std::string_view name) { World::current().cancel_invokes(this, name, false); }
void Behaviour::cancel_invoke() { World::current().cancel_invokes(this, {}, true); }
bool Behaviour::is_invoking(std::string_view name) const { return World::current().has_invoke(this, name); }

}  // namespace engine
