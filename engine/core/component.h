#pragma once
// Components live on a GameObject, which owns them. Behaviour adds the lifecycle.
//
// Lifecycle of a behaviour (the world calls these; never call them yourself):
//   awake        once, when the object is created or loaded; for an object that starts
//                inactive, at its first activation. Objects built by a prefab or a scene
//                builder are complete (every component added) before any awake runs.
//   on_enable    each time the behaviour becomes enabled on an active object (after awake)
//   start        once, before its first update, only while active and enabled
//   fixed_update each fixed 50 Hz step of game time, before the physics step
//   update       once per frame, in creation order
//   late_update  after every update and the animation and navigation steps of the frame
//   on_disable   when disabled, or when its object leaves the active hierarchy
//   on_destroy   when it (or its object) is destroyed, after on_disable
// Inside any of these you may create, destroy (deferred), activate and deactivate objects
// and load scenes (deferred to the end of the frame).

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/message.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct Collision;
class Collider;

class Component;

namespace detail {

// Component type ids: each concrete component type gets a small dense id the first time
// one is attached. Lookups by type then test "is a T" once per (id, T) pair with a
// dynamic_cast and remember the answer, so a get_component<T>() over an object's
// components is a byte load per component instead of a walk of the RTTI tree with
// string compares.
inline constexpr std::uint32_t kNoComponentType = ~0u;
inline constexpr std::uint32_t kMaxComponentTypes = 4096;
std::uint32_t component_type_id(const std::type_info& t);

// 0 = not yet known, 1 = no, 2 = yes. Zero-initialised storage: no guard on access.
template <class T>
inline std::atomic<std::uint8_t> component_is_a[kMaxComponentTypes];

// Bumped whenever something a find by type could newly see appears: a component, an
// object, an activation, a world made current. Finds remember misses against it.
inline std::uint64_t find_generation = 1;

}  // namespace detail

class Component : public Object {
public:
    ~Component() override = default;

    GameObject* game_object() const { return game_object_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool compare_tag(std::string_view t) const;

    template <class T>
    T* get_component() const;

protected:
    Component() = default;

    /// The component as a T (its own class or a base of it), else nullptr.
    template <class T>
    T* as() {
        if constexpr (std::is_base_of_v<T, Component>) {
            return this;  // an upcast needs no lookup
        } else {
            return as_derived<T>();
        }
    }
    template <class T>
    const T* as() const {
        return const_cast<Component*>(this)->as<T>();
    }

private:
    template <class T>
    T* as_derived() {
        if (type_id_ < detail::kMaxComponentTypes) {
            std::atomic<std::uint8_t>& known = detail::component_is_a<T>[type_id_];
            std::uint8_t v = known.load(std::memory_order_relaxed);
            if (v == 0) {
                v = dynamic_cast<T*>(this) ? 2 : 1;
                known.store(v, std::memory_order_relaxed);
            }
            if (v == 1) return nullptr;
            if constexpr (requires(Component* c) { static_cast<T*>(c); })
                return static_cast<T*>(this);
        }
        return dynamic_cast<T*>(this);
    }

    friend class GameObject;
    friend class World;
    // Called once the component sits on an object.
    void take_type_id() {
        type_id_ = detail::component_type_id(typeid(*this));
        ++detail::find_generation;
    }
    GameObject* game_object_ = nullptr;
    std::uint32_t type_id_ = detail::kNoComponentType;
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    /// Enabled and on an object that is active in the hierarchy.
    bool is_active_and_enabled() const;
    bool started() const { return started_; }
    bool awoken() const { return awoken_; }

    // ---- lifecycle, overridden by behaviours
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    // The base steps do nothing but tell the world not to call them again on this behaviour.
    virtual void fixed_update();
    virtual void update();
    virtual void late_update();
    virtual void on_disable() {}
    virtual void on_destroy() {}
    /// Physics contact events, delivered to the behaviours of both objects.
    virtual void on_collision_enter(const Collision&) {}
    virtual void on_trigger_enter(Collider&) {}
    virtual void on_trigger_exit(Collider&) {}

    // ---- coroutines
    CoroutineHandle start_coroutine(Coroutine c);
    void stop_coroutine(const CoroutineHandle& h);
    void stop_all_coroutines();

    // ---- named operations and messages (one registry)
    /// Registers an operation callable by name: delayed calls, animation events, messages.
    void expose(std::string name, std::function<void()> op);
    void on_message(std::string name, MessageHandler handler);
    /// Runs the named operation now; false when this behaviour has none of that name.
    bool call(std::string_view name, const MessageArg& arg = {});
    bool has_operation(std::string_view name) const;

    // ---- delayed calls, in game time
    void invoke(std::string name, float delay);
    void invoke_repeating(std::string name, float delay, float rate);
    void cancel_invoke(std::string_view name);
    void cancel_invoke();  // all of this behaviour's
    bool is_invoking(std::string_view name) const;

protected:
    Behaviour() = default;

private:
    friend class World;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool awake_queued_ = false;
    bool enabled_called_ = false;  // on_enable ran and on_disable has not
    bool started_ = false;
    bool start_queued_ = false;
    bool no_fixed_update_ = false;  // the class has no step of that kind: the world drops it
    bool no_update_ = false;
    bool no_late_update_ = false;
    std::vector<std::pair<std::string, MessageHandler>> handlers_;
};

}  // namespace engine
