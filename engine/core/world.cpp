/*
 * Owns the objects, systems, coroutines and delayed calls of one world and drives them frame by
 * frame. step advances the clock, runs fixed steps, then starts, updates, coroutines, delayed
 * calls and late updates, and leaves queued destroys and scene loads to the end, before rendering.
 * Objects die in two stages: kill_object or process_destroys runs the callbacks and marks them
 * dead, and compact later frees the memory. Flags on each behaviour keep awake, enable and start
 * in order. Callbacks may re-enter methods here, so loops that run them copy lists or walk by
 * index.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/log.h"

namespace engine {

namespace {
World* g_current = nullptr;
// Slack for rounding in summed times, so a step or timer due exactly now is not put off by a
// frame.
constexpr double kTimeEpsilon = 1e-7;
constexpr double kMaxFixedCatchUp = 1.0 / 3.0;  // at most this much game time of physics per frame
}  // namespace

// [SECTION] construction

World::World() : scenes_(*this), previous_(g_current) {
    // The newest world becomes current and the destructor puts previous_ back, so nested worlds
    // must be destroyed in reverse order.
    g_current = this;
    ++detail::find_generation;
}

World::~World() {
    // Callbacks run during teardown reach this world through World::current(), even if another was
    // current.
    g_current = this;
    // Objects first, while the systems they unregister from still exist.
    std::vector<GameObject*> roots;
    // Roots are collected first, because a callback in kill_object may create objects and so move
    // the storage of objects_.
    for (auto& o : objects_)
        if (o->handle()->object && !o->transform()->parent()) roots.push_back(o.get());
    for (auto* r : roots) kill_object(r);
    compact();
    // kill_object just flags coroutines to stop, so their frames are still allocated and are freed
    // here.
    for (auto& c : coroutines_)
        if (c.handle) c.handle.destroy();
    coroutines_.clear();
    while (!system_order_.empty()) system_order_.pop_back();
    g_current = previous_;
    ++detail::find_generation;
}

World& World::current() {
    ENGINE_REQUIRE(g_current, "no world exists: World::current() needs a World to be constructed first");
    return *g_current;
}

bool World::has_current() { return g_current != nullptr; }

void World::subscribe(Phase phase, System* s) { phases_[static_cast<int>(phase)].push_back(s); }

void World::run_phase(Phase p) {
    auto& list = phases_[static_cast<int>(p)];
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->run(p);
}

// [SECTION] the frame

void World::step(double real_dt) {
    World* saved = g_current;
    g_current = this;
    if (on_step_begin) on_step_begin(real_dt);
    in_frame_ = true;
    clock_.advance(real_dt);

    run_phase(Phase::Input);
    run_phase(Phase::Background);
    scenes_.step_background();

    // A one-second hitch at normal time scale adds 1/3 s: from an empty accumulator that gives 16
    // steps of 0.02 s and leaves about 0.013 s for the next frame. The time cut off is lost to
    // physics, which keeps a slow frame from causing ever more steps.
    fixed_accumulator_ += std::min(static_cast<double>(clock_.delta_time()), kMaxFixedCatchUp);
    while (fixed_accumulator_ + kTimeEpsilon >= Clock::kFixedDeltaTime) {
        fixed_accumulator_ -= Clock::kFixedDeltaTime;
        run_fixed_updates();
        run_phase(Phase::FixedStep);
    }

    // Starts come before updates, so no behaviour is updated before its start(). Fixed updates ran
    // earlier, so a behaviour started now gets its first one next frame at the soonest.
    run_starts();
    run_updates(false);
    run_coroutines();
    run_invokes();
    run_phase(Phase::Animation);
    run_phase(Phase::Navigation);
    run_updates(true);

    process_destroys();
    compact();
    if (scenes_.has_pending()) {
        scenes_.apply_pending();
        // Builders and awake() calls may have queued destroys, which are settled before rendering.
        process_destroys();
        compact();
    }
    run_phase(Phase::Render);
    in_frame_ = false;
    g_current = saved;
}

void World::run_frames(int n, double dt) {
    for (int i = 0; i < n && !quit_requested_; ++i) step(dt);
}

void World::run_starts() {
    // Behaviours queued by a start() lie past n and wait for the next frame.
    std::size_t n = pending_start_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = pending_start_[i];
        if (!b || b->started_ || b->destroy_pending()) continue;
        // One disabled since it was queued keeps its place, and starts in the first frame that
        // finds it enabled.
        if (b->enabled_called_) {
            // Set before the call, so a start() that disables and enables its own behaviour does
            // not queue it again.
            b->started_ = true;
            b->start_queued_ = false;
            b->start();
        }
    }
    pending_start_.erase(std::remove_if(pending_start_.begin(), pending_start_.end(),
                                        [](Behaviour* b) { return !b || b->started_; }),
                         pending_start_.end());
}

void World::run_updates(bool late) {
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->enabled_called_ || b->destroy_pending()) continue;
        if (late)
            b->late_update();
        else
            b->update();
    }
}

void World::run_fixed_updates() {
    std::size_t n = behaviours_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->enabled_called_ || b->destroy_pending()) continue;
        b->fixed_update();
    }
}

// [SECTION] objects and lifecycle

GameObject* World::create_object(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = go.get();
    raw->scene_ = parent ? parent->game_object()->scene_ : scenes_.creation_scene();
    objects_.push_back(std::move(go));
    auto t = std::make_unique<Transform>();
    raw->transform_ = t.get();
    t->game_object_ = raw;
    t->take_type_id();
    raw->components_.push_back(std::move(t));
    if (parent) {
        // Linked by hand instead of through set_parent: the object has just its transform, so
        // there is no pose to keep and no callback to run.
        raw->transform_->parent_ = parent;
        parent->children_.push_back(raw->transform_);
        if (!parent->game_object()->active_in_hierarchy()) {
            // Created under an inactive parent: nothing to activate yet.
        }
    }
    return raw;
}

void World::on_component_added(Component* c) {
    auto* b = c->as<Behaviour>();
    if (!b) return;
    behaviours_.push_back(b);
    // In a batch awake() waits until the objects are complete. Otherwise it runs now, or on
    // activation when the object is inactive.
    if (batch_depth_ > 0) {
        b->awake_queued_ = true;
        pending_awake_.push_back(b);
    } else if (b->game_object()->active_in_hierarchy()) {
        awake_component(b);
    }
}

void World::end_batch() {
    ENGINE_CHECK(batch_depth_ > 0, "end_batch without begin_batch");
    // Inner batches just count down; the outermost one runs the queue.
    if (batch_depth_ == 0 || --batch_depth_ > 0) return;
    // An awake() that instantiates calls end_batch again from inside this loop. That inner call
    // starts at 0, skips entries whose flag is cleared, wakes the rest and clears the list, which
    // also ends this loop.
    for (std::size_t i = 0; i < pending_awake_.size(); ++i) {
        auto* b = static_cast<Behaviour*>(pending_awake_[i]);
        if (!b || !b->awake_queued_) continue;
        // Cleared even for an inactive object, so that activate_tree wakes it later.
        b->awake_queued_ = false;
        if (!b->destroy_pending() && b->game_object()->active_in_hierarchy()) awake_component(b);
    }
    pending_awake_.clear();
}

void World::awake_component(Component* c) {
    auto* b = static_cast<Behaviour*>(c);
    if (b->awoken_) return;
    // Set first, so an awake() that switches its object off and on is not run twice.
    b->awoken_ = true;
    b->awake_queued_ = false;
    b->awake();
    // Checked again, since awake() may have disabled, deactivated or destroyed its own object.
    if (b->enabled_ && !b->destroy_pending() && b->game_object()->active_in_hierarchy()) enable_behaviour(b);
}

void World::enable_behaviour(Behaviour* b) {
    // enabled_called_ records that on_enable ran without its on_disable yet, which keeps the two
    // alternating.
    if (b->enabled_called_) return;
    b->enabled_called_ = true;
    b->on_enable();
    if (!b->started_ && !b->start_queued_) {
        b->start_queued_ = true;
        pending_start_.push_back(b);
    }
}

void World::disable_behaviour(Behaviour* b) {
    if (!b->enabled_called_) return;
    b->enabled_called_ = false;
    b->on_disable();
}

void World::on_enabled_changed(Behaviour* b) {
    // Until it is awake and its object active, only the flag changes; awake_component and
    // activate_tree read it later.
    if (!b->awoken_ || !b->game_object()->active_in_hierarchy()) return;
    if (b->enabled_)
        enable_behaviour(b);
    else
        disable_behaviour(b);
}

void World::on_active_changed(GameObject* go, bool was_active) {
    bool now = go->active_in_hierarchy();
    // Compares activity in the hierarchy, so switching on an object under an inactive parent runs
    // no callbacks.
    if (was_active == now) return;
    if (now) ++detail::find_generation;
    if (now)
        activate_tree(go);
    else
        deactivate_tree(go);
}

void World::activate_tree(GameObject* go) {
    if (!go->active_self_ || go->destroy_pending()) return;
    // A copy, because awake() may add components and move the vector. Those added are woken by
    // on_component_added.
    std::vector<Component*> comps;
    for (auto& c : go->components_) comps.push_back(c.get());
    for (Component* c : comps) {
        auto* b = c->as<Behaviour>();
        if (!b || b->destroy_pending() || !go->active_in_hierarchy()) continue;
        if (!b->awoken_) {
            if (!b->awake_queued_) awake_component(b);
        } else if (b->enabled_) {
            enable_behaviour(b);
        }
    }
    auto kids = go->transform_->children_;
    for (Transform* k : kids)
        if (go->active_in_hierarchy()) activate_tree(k->game_object());
}

void World::deactivate_tree(GameObject* go) {
    std::vector<Component*> comps;
    for (auto& c : go->components_) comps.push_back(c.get());
    for (Component* c : comps) {
        auto* b = c->as<Behaviour>();
        if (!b) continue;
        disable_behaviour(b);
        // Stopped for good: activating the object again does not bring them back. Disabling one
        // behaviour, by contrast, leaves its coroutines running.
        stop_coroutines(b);
    }
    auto kids = go->transform_->children_;
    for (Transform* k : kids)
        if (k->game_object()->active_self_) deactivate_tree(k->game_object());
}

GameObject* World::instantiate(const Prefab& p) {
    if (!p) {
        log::error(str("instantiate: empty prefab ", p.name));
        return nullptr;
    }
    begin_batch();
    GameObject* root = p.build();
    end_batch();
    return root;
}

GameObject* World::instantiate(const Prefab& p, Vec3 position, Quat rotation, Transform* parent) {
    if (!p) {
        log::error(str("instantiate: empty prefab ", p.name));
        return nullptr;
    }
    // Parent and pose are set inside the batch, so awake() already sees them.
    begin_batch();
    GameObject* root = p.build();
    if (root) {
        // The parent comes first, because the pose is in world space and is converted against it.
        if (parent) root->transform()->set_parent(parent, false);
        root->transform()->set_position_and_rotation(position, rotation);
    }
    end_batch();
    return root;
}

GameObject* World::instantiate(const Prefab& p, Transform* parent) {
    if (!p) {
        log::error(str("instantiate: empty prefab ", p.name));
        return nullptr;
    }
    begin_batch();
    GameObject* root = p.build();
    if (root && parent) root->transform()->set_parent(parent, false);
    end_batch();
    return root;
}

void World::destroy(Object* o, float delay) {
    if (!o || !o->handle()->object) return;
    if (delay > 0.0f) {
        // The delay runs in game time: a time scale of 0 holds it. The Ref goes empty if the
        // object dies sooner.
        delayed_destroys_.push_back({Ref<Object>(o), clock_.time() + delay});
        return;
    }
    if (o->destroy_pending_) return;
    o->destroy_pending_ = true;
    destroy_queue_.emplace_back(o);
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        // The whole subtree goes; finds and updates skip it from now on.
        std::vector<GameObject*> stack{go};
        while (!stack.empty()) {
            GameObject* g = stack.back();
            stack.pop_back();
            g->destroy_pending_ = true;
            for (auto& c : g->components_) c->destroy_pending_ = true;
            for (Transform* k : g->transform_->children_) stack.push_back(k->game_object());
        }
    }
}

void World::destroy_immediate(Object* o) {
    if (!o || !o->handle()->object) return;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        kill_object(go);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        c->destroy_pending_ = true;
        destroy_queue_.emplace_back(c);
        // This settles the whole queue, including other destroys that were waiting for the end of
        // the frame.
        process_destroys();
    }
    compact();
}

void World::dont_destroy_on_load(GameObject* go) {
    if (!go) return;
    Transform* root = go->transform()->root();
    ENGINE_CHECK(root == go->transform(), "dont_destroy_on_load applies to root objects; using the root of "
                                              << go->name());
    std::vector<Transform*> stack{root};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // unload_scene_objects judges by the root's scene, but the whole subtree is moved so that
        // objects created under it later inherit the right scene.
        t->game_object()->scene_ = SceneManager::kSurvivorScene;
        for (auto k : t->children_) stack.push_back(k);
    }
}

void World::process_destroys() {
    double now = clock_.time();
    // i stays put after an erase, since the next entry slides into its place.
    for (std::size_t i = 0; i < delayed_destroys_.size();) {
        if (!delayed_destroys_[i].target) {
            delayed_destroys_.erase(delayed_destroys_.begin() + static_cast<long>(i));
        } else if (now + kTimeEpsilon >= delayed_destroys_[i].at) {
            Object* o = delayed_destroys_[i].target.get();
            delayed_destroys_.erase(delayed_destroys_.begin() + static_cast<long>(i));
            destroy(o, 0.0f);
        } else {
            ++i;
        }
    }
    // on_destroy may queue more destroys; the outer loop goes on until none are left, while the
    // batch being walked stays untouched.
    while (!destroy_queue_.empty()) {
        auto batch = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (const Ref<Object>& queued : batch) {
            Object* o = queued.get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                kill_object(go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                if (dynamic_cast<Transform*>(c)) {
                    ENGINE_CHECK(false, "a transform cannot be destroyed alone: " << c->name());
                    continue;
                }
                if (auto* b = dynamic_cast<Behaviour*>(c)) {
                    disable_behaviour(b);
                    // Pairs with awake(): a behaviour that never woke gets no on_destroy.
                    if (b->awoken_) b->on_destroy();
                    stop_coroutines(b);
                    cancel_invokes(b, {}, true);
                }
                c->mark_dead();
                needs_compact_ = true;
                objects_dead_ = true;
            }
        }
    }
}

// Works in separate passes over the subtree: disable, flag, on_destroy, then mark dead. The
// on_destroy pass is finished before this call marks its objects dead, so a callback can still
// reach its parents, children and sibling components.
void World::kill_object(GameObject* go) {
    if (!go->handle()->object) return;
    if (go->active_in_hierarchy()) deactivate_tree(go);
    std::vector<GameObject*> subtree{go};
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Transform* k : subtree[i]->transform_->children_) subtree.push_back(k->game_object());
    for (GameObject* g : subtree) {
        g->destroy_pending_ = true;
        for (auto& c : g->components_) c->destroy_pending_ = true;
    }
    for (GameObject* g : subtree) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            auto* b = g->components_[i]->as<Behaviour>();
            if (b && b->awoken_ && b->handle()->object) b->on_destroy();
        }
    }
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) {
            if (auto* b = c->as<Behaviour>()) {
                stop_coroutines(b);
                cancel_invokes(b, {}, true);
            }
            c->mark_dead();
        }
        g->mark_dead();
    }
    // Only the top is unlinked; the links below it die together with their objects.
    if (Transform* p = go->transform_->parent_) {
        auto& s = p->children_;
        s.erase(std::remove(s.begin(), s.end(), go->transform_), s.end());
        go->transform_->parent_ = nullptr;
    }
    needs_compact_ = true;
    objects_dead_ = true;
}

void World::unload_scene_objects(int scene_handle) {
    std::vector<GameObject*> roots;
    for (auto& o : objects_) {
        if (!o->handle()->object || o->transform()->parent()) continue;
        // A negative handle selects all but the survivors. Testing roots is enough, since children
        // share their parent's scene.
        if (scene_handle < 0 ? o->scene_ != SceneManager::kSurvivorScene : o->scene_ == scene_handle)
            roots.push_back(o.get());
    }
    for (GameObject* r : roots) kill_object(r);
}

void World::compact() {
    if (!needs_compact_) return;
    needs_compact_ = false;
    coroutines_.erase(std::remove_if(coroutines_.begin(), coroutines_.end(),
                                     [](const RunningCoroutine& c) { return !c.handle; }),
                      coroutines_.end());
    // Most frames only a coroutine ended: leave the long object lists alone.
    if (!objects_dead_) return;
    objects_dead_ = false;
    // The dead test reads through the pointer, so the lists of plain pointers must be swept before
    // components and objects are freed below.
    auto dead = [](const Object* o) { return !o || !o->handle()->object; };
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(), dead), behaviours_.end());
    pending_start_.erase(std::remove_if(pending_start_.begin(), pending_start_.end(), dead),
                         pending_start_.end());
    pending_awake_.erase(std::remove_if(pending_awake_.begin(), pending_awake_.end(), dead),
                         pending_awake_.end());
    // Components destroyed alone leave their (live) object.
    for (auto& o : objects_) {
        if (!o->handle()->object) continue;
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) {
                     return !c->handle()->object;
                 }),
                 cs.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& g) { return !g->handle()->object; }),
                   objects_.end());
}

// [SECTION] finds

GameObject* World::find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->destroy_pending() && o->active_in_hierarchy() && o->name() == name) return o.get();
    return nullptr;
}

GameObject* World::find_with_tag(std::string_view tag) const {
    for (auto& o : objects_)
        if (!o->destroy_pending() && o->active_in_hierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::find_objects_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroy_pending() && o->active_in_hierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

// [SECTION] coroutines

CoroutineHandle World::start_coroutine(Behaviour* owner, Coroutine c) {
    if (!c.valid()) return {};
    // The object must be active, but the behaviour itself may be disabled.
    if (!owner || !owner->game_object() || !owner->game_object()->active_in_hierarchy() ||
        owner->destroy_pending()) {
        log::error(str("Coroutine couldn't be started because the the game object '",
                       owner && owner->game_object() ? owner->game_object()->name() : std::string("?"),
                       "' is inactive!"));
        return {};
    }
    return CoroutineHandle(adopt_coroutine(owner, c.release()));
}

std::shared_ptr<CoroutineState> World::adopt_coroutine(Behaviour* owner, Coroutine::Handle h) {
    auto state = std::make_shared<CoroutineState>();
    h.promise().owner = owner;
    // Stamped with this frame, so run_coroutines does not resume it a second time before the next
    // one.
    coroutines_.push_back({h, owner, owner ? owner->handle() : nullptr, state, clock_.frame_count()});
    // The first part runs right here, up to its first suspension. It may start other coroutines
    // and move the storage, so the entry is found again by index.
    std::size_t index = coroutines_.size() - 1;
    ++coroutine_depth_;
    h.resume();
    --coroutine_depth_;
    // The vector may have grown while it ran.
    auto& e = coroutines_[index];
    if (h.done() || state->stop_requested) {
        state->done = true;
        h.destroy();
        e.handle = {};
        needs_compact_ = true;
    }
    return state;
}

// Only a request: the caller may be the very coroutine being stopped, and a running frame must not
// be destroyed. It is freed once it suspends or in the next pass.
void World::stop_coroutines(const Behaviour* owner) {
    for (auto& c : coroutines_)
        if (c.owner == owner && c.handle) c.state->stop_requested = true;
}

void World::run_coroutines() {
    double t = clock_.time();
    double rt = clock_.unscaled_time();
    std::uint64_t frame = clock_.frame_count();
    bool progress = true;
    // Loop so that a coroutine waiting on another that just ended resumes in the same pass.
    while (progress) {
        progress = false;
        for (std::size_t i = 0; i < coroutines_.size(); ++i) {
            Coroutine::Handle h = coroutines_[i].handle;
            if (!h) continue;
            auto state = coroutines_[i].state;
            // The owner may be freed memory by now, so its handle is asked, not the pointer.
            bool owner_alive = coroutines_[i].owner_alive && coroutines_[i].owner_alive->object;
            if (state->stop_requested || !owner_alive) {
                state->done = true;
                h.destroy();
                coroutines_[i].handle = {};
                needs_compact_ = true;
                progress = true;
                continue;
            }
            const CoroutineWait& w = h.promise().wait;
            bool due = false;
            // At time scale 0 game-time waits hold while real-time waits run on.
            switch (w.kind) {
                case CoroutineWait::Kind::None: due = true; break;
                case CoroutineWait::Kind::Frame: due = frame > w.frame; break;
                case CoroutineWait::Kind::GameTime: due = t + kTimeEpsilon >= w.until; break;
                case CoroutineWait::Kind::RealTime: due = rt + kTimeEpsilon >= w.until; break;
                case CoroutineWait::Kind::Until: due = !w.pred || w.pred(); break;
                case CoroutineWait::Kind::Other: due = !w.other || w.other->done; break;
            }
            // If A waits on B and B, later in the list, ends in this pass, the next pass finds A
            // due and resumes it in the same frame, unless A has already run this frame.
            if (!due || coroutines_[i].resumed_frame == frame) continue;
            coroutines_[i].resumed_frame = frame;  // at most once per frame
            // Cleared before resuming, so the old condition cannot be taken for the next one.
            h.promise().wait = CoroutineWait{};
            ++coroutine_depth_;
            h.resume();
            --coroutine_depth_;
            if (h.done() || state->stop_requested) {
                state->done = true;
                h.destroy();
                coroutines_[i].handle = {};
                needs_compact_ = true;
                progress = true;
            }
        }
    }
    coroutines_.erase(std::remove_if(coroutines_.begin(), coroutines_.end(),
                                     [](const RunningCoroutine& c) { return !c.handle; }),
                      coroutines_.end());
}

// [SECTION] delayed calls

void World::add_invoke(Behaviour* owner, std::string name, float delay, float rate) {
    // At game time 3, a delay of 0.5 falls due at 3.5; a negative delay counts as 0.
    invokes_.push_back({owner, owner->handle(), std::move(name), clock_.time() + std::max(0.0f, delay), rate, false});
}

void World::cancel_invokes(const Behaviour* owner, std::string_view name, bool all) {
    // Flagged, not erased, because this may be called from a method that run_invokes is calling.
    for (auto& i : invokes_)
        if (i.owner == owner && (all || i.name == name)) i.cancelled = true;
}

bool World::has_invoke(const Behaviour* owner, std::string_view name) const {
    for (auto& i : invokes_)
        if (!i.cancelled && i.owner == owner && (name.empty() || i.name == name)) return true;
    return false;
}

void World::run_invokes() {
    double t = clock_.time();
    // Calls added during the pass wait for the next frame, even with no delay.
    std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled) continue;
        if (!invokes_[i].owner_alive->object) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (t + kTimeEpsilon < invokes_[i].due) continue;
        Behaviour* owner = invokes_[i].owner;
        // Copied, since the call may add invokes and move the storage.
        std::string name = invokes_[i].name;
        // The schedule is updated before the call, so a one-off method can invoke itself again.
        // Repeats count from the due time, not from now: due at 1.0 with rate 0.5, a call made at
        // 1.03 is followed by 1.5, without drift. A rate shorter than the frame still gives one
        // call per frame.
        if (invokes_[i].rate > 0.0f)
            invokes_[i].due += invokes_[i].rate;
        else
            invokes_[i].cancelled = true;
        if (!owner->call(name))
            log::warning(str("Trying to Invoke method: ", owner->name(), ".", name, " couldn't be called."));
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& i) { return i.cancelled; }),
                   invokes_.end());
}

}  // namespace engine
