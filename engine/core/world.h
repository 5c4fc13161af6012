#pragma once
// The world: every object, the frame loop, the clock, the generator, the scenes,
// coroutines, delayed calls and the systems that modules (physics, navigation,
// animation, input, rendering) plug in.
//
// Frame order (World::step):
//   1. Phase::Input systems
//   2. Phase::Background systems (finished HTTP answers, ad loads), then scene-load progress
//   3. fixed 50 Hz steps of game time (none while the time scale is 0); per step:
//      fixed_update of behaviours, then Phase::FixedStep systems (physics and its events)
//   4. start of behaviours not yet started (active and enabled)
//   5. update, in creation order
//   6. coroutines and delayed calls that are due
//   7. Phase::Animation systems (and their events)
//   8. Phase::Navigation systems
//   9. late_update
//  10. deferred destruction, then a pending scene switch
//  11. Phase::Render systems
// One World is current at a time (the latest constructed); gameplay code reaches it
// through World::current() and the free helpers below.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace engine {

enum class Phase { Input, Background, FixedStep, Animation, Navigation, Render, Count };

/// A module's per-world service. Created on first use by World::system<T>().
class System {
public:
    virtual ~System() = default;
    virtual void run(Phase phase) {}
    /// After a scene's builder has run and its objects are awake.
    virtual void on_scene_built(const Scene&) {}
    /// Before a scene's objects are destroyed by a single-mode load.
    virtual void on_scene_unloading(const Scene&) {}
    /// After a single-mode load destroyed the old scenes' objects, before the new one is built.
    virtual void on_scenes_unloaded() {}
};

/// A template: a factory that builds an object tree and returns its root.
struct Prefab {
    std::string name;
    std::function<GameObject*()> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& current();
    static bool has_current();

    Clock& clock() { return clock_; }
    Rng& random() { return rng_; }
    SceneManager& scenes() { return scenes_; }

    /// Runs one frame that lasted `real_dt` seconds of real time.
    void step(double real_dt);
    /// Runs `n` frames of `dt` seconds each.
    void run_frames(int n, double dt = 1.0 / 60.0);
    /// True between the start and the end of step().
    bool in_frame() const { return in_frame_; }
    /// Called at the very start of step() with its `real_dt`, before the clock moves:
    /// replays, the terminal view and the pace of headless runs hang on it.
    std::function<void(double real_dt)> on_step_begin;
    /// Game time waiting for the next fixed step; a replay resumes a run mid-way with it.
    double fixed_accumulator() const { return fixed_accumulator_; }
    void set_fixed_accumulator(double a) { fixed_accumulator_ = a; }
    /// Something asked the game to stop (Application.Quit).
    void request_quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // ---- systems
    template <class T>
    T& system() {
        auto it = systems_.find(typeid(T));
        if (it != systems_.end()) return *static_cast<T*>(it->second);
        auto owned = std::make_unique<T>(*this);
        T* raw = owned.get();
        systems_.emplace(typeid(T), raw);
        system_order_.push_back(std::move(owned));
        return *raw;
    }
    template <class T>
    T* find_system() {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second);
    }
    /// A system asks to run in a phase; systems of one phase run in subscription order.
    void subscribe(Phase phase, System* s);

    // ---- objects
    GameObject* create_object(std::string name, Transform* parent);
    /// Builds a prefab: the tree is complete and posed before any awake runs.
    GameObject* instantiate(const Prefab& p);
    GameObject* instantiate(const Prefab& p, Vec3 position, Quat rotation, Transform* parent = nullptr);
    GameObject* instantiate(const Prefab& p, Transform* parent);
    /// Deferred to the end of the frame (or `delay` seconds of game time later).
    void destroy(Object* o, float delay = 0.0f);
    /// At once; for scene unloads and tests. Not from inside the object's own callbacks.
    void destroy_immediate(Object* o);
    /// Moves the root object to the scene that survives single-mode loads.
    void dont_destroy_on_load(GameObject* go);

    /// Awake for objects built inside a batch waits until the outermost batch ends.
    void begin_batch() { ++batch_depth_; }
    void end_batch();

    // ---- finds, over loaded scenes in creation order; active objects unless asked
    GameObject* find(std::string_view name) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_objects_with_tag(std::string_view tag) const;
    template <class T>
    T* find_object_of_type(bool include_inactive = false) const {
        // A miss is remembered until something new could be found: managers that a scene
        // lacks are asked for on every blow and every attack.
        static const World* missed_in[2] = {nullptr, nullptr};
        static std::uint64_t missed_at[2] = {0, 0};
        const int k = include_inactive ? 1 : 0;
        if (missed_in[k] == this && missed_at[k] == detail::find_generation) return nullptr;
        for (auto& o : objects_) {
            if (o->destroy_pending() || (!include_inactive && !o->active_in_hierarchy())) continue;
            if (auto p = o->get_component<T>()) return p;
        }
        missed_in[k] = this;
        missed_at[k] = detail::find_generation;
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_objects_of_type(bool include_inactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroy_pending() || (!include_inactive && !o->active_in_hierarchy())) continue;
            for (auto p : o->get_components<T>()) out.push_back(p);
        }
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::size_t object_count() const { return objects_.size(); }

    // ---- internal, used by GameObject / Behaviour
    void on_component_added(Component* c);
    void on_active_changed(GameObject* go, bool was_active);
    void on_enabled_changed(Behaviour* b);
    CoroutineHandle start_coroutine(Behaviour* owner, Coroutine c);
    std::shared_ptr<CoroutineState> adopt_coroutine(Behaviour* owner, Coroutine::Handle h);
    void stop_coroutines(const Behaviour* owner);
    void add_invoke(Behaviour* owner, std::string name, float delay, float rate);
    void cancel_invokes(const Behaviour* owner, std::string_view name, bool all);
    bool has_invoke(const Behaviour* owner, std::string_view name) const;

private:
    friend class SceneManager;
    void run_phase(Phase p);
    void run_starts();
    void run_updates(bool late);
    void run_fixed_updates();
    void run_coroutines();
    void run_invokes();
    void process_destroys();
    void activate_tree(GameObject* go);
    void deactivate_tree(GameObject* go);
    void awake_component(Component* c);
    void enable_behaviour(Behaviour* b);
    void disable_behaviour(Behaviour* b);
    void kill_object(GameObject* go);
    void unload_scene_objects(int scene_handle);
    void compact();

    Clock clock_;
    Rng rng_;
    SceneManager scenes_;
    bool in_frame_ = false;
    bool quit_requested_ = false;
    double fixed_accumulator_ = 0.0;
    int batch_depth_ = 0;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;  // creation order; null once destroyed
    std::vector<Behaviour*> pending_start_;
    std::vector<Component*> pending_awake_;
    bool needs_compact_ = false;
    bool objects_dead_ = false;  // an object or component died: sweep the object lists too

    struct DelayedDestroy {
        Ref<Object> target;
        double at;
    };
    std::vector<DelayedDestroy> delayed_destroys_;
    // Refs, not pointers: a scene unload may free a queued object before the queue runs.
    std::vector<Ref<Object>> destroy_queue_;

    struct RunningCoroutine {
        Coroutine::Handle handle;
        Behaviour* owner;
        std::shared_ptr<ObjectHandle> owner_alive;
        std::shared_ptr<CoroutineState> state;
        std::uint64_t resumed_frame;
    };
    std::vector<RunningCoroutine> coroutines_;
    int coroutine_depth_ = 0;

    struct Invoke {
        Behaviour* owner;
        std::shared_ptr<ObjectHandle> owner_alive;
        std::string name;
        double due;
        float rate;  // < 0: once
        bool cancelled;
    };
    std::vector<Invoke> invokes_;

    std::unordered_map<std::type_index, System*> systems_;
    std::vector<std::unique_ptr<System>> system_order_;
    std::vector<System*> phases_[static_cast<int>(Phase::Count)];
    World* previous_ = nullptr;
};

// ---- free helpers on the current world, for gameplay code
inline GameObject* instantiate(const Prefab& p) { return World::current().instantiate(p); }
inline GameObject* instantiate(const Prefab& p, Vec3 pos, Quat rot, Transform* parent = nullptr) {
    return World::current().instantiate(p, pos, rot, parent);
}
inline void destroy(Object* o, float delay = 0.0f) { World::current().destroy(o, delay); }
inline GameObject* find(std::string_view name) { return World::current().find(name); }
template <class T>
T* find_object_of_type(bool include_inactive = false) {
    return World::current().find_object_of_type<T>(include_inactive);
}

}  // namespace engine
