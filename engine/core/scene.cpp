/*
 * Keeps the registered scene definitions and the list of open scenes, and turns load requests into
 * builds. A request is checked and queued in pending_; World::step then calls apply_pending near
 * the end of the frame, which builds the queued scenes in order. Background loads wait in async_
 * first, where step_background runs one preparation step per frame before queueing them. Requests
 * refer to definitions by their slot in defs_, so slots must keep their positions.
 */
#include "engine/core/scene.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void SceneManager::register_scene(SceneDefinition def) {
    for (auto& d : defs_) {
        // A match is replaced in place, so slot numbers held by queued and background loads stay
        // valid. A negative build index means none and is not compared.
        if (d.name == def.name || (def.build_index >= 0 && d.build_index == def.build_index)) {
            d = std::move(def);
            return;
        }
    }
    defs_.push_back(std::move(def));
}

int SceneManager::find_index(const std::string& name) const {
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SceneManager::find_build(int build_index) const {
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i].build_index == build_index) return static_cast<int>(i);
    return -1;
}

bool SceneManager::has_scene(const std::string& name) const { return find_index(name) >= 0; }

int SceneManager::build_index_of(const std::string& name) const {
    int i = find_index(name);
    return i < 0 ? -1 : defs_[static_cast<std::size_t>(i)].build_index;
}

int SceneManager::scene_count_in_build() const { return static_cast<int>(defs_.size()); }

bool SceneManager::is_loaded(const std::string& name) const {
    for (auto& s : loaded_)
        if (s.name == name) return true;
    return false;
}

// The scene under construction wins over the active one, so a builder's objects land in its own
// scene even when it is added beside others. Before the first load this is -1.
int SceneManager::creation_scene() const { return building_ >= 0 ? building_ : active_.handle; }

bool SceneManager::load_scene(const std::string& name, LoadSceneMode mode) {
    int i = find_index(name);
    if (i < 0) {
        log::error(str("Scene '", name, "' couldn't be loaded because it has not been added to the build settings"));
        return false;
    }
    pending_.push_back({i, mode, nullptr});
    return true;
}

bool SceneManager::load_scene(int build_index, LoadSceneMode mode) {
    int i = find_build(build_index);
    if (i < 0) {
        log::error(str("Scene with build index ", build_index,
                       " couldn't be loaded because it has not been added to the build settings"));
        return false;
    }
    pending_.push_back({i, mode, nullptr});
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::load_scene_async(const std::string& name, LoadSceneMode mode) {
    int i = find_index(name);
    if (i < 0) {
        log::error(str("Scene '", name, "' couldn't be loaded because it has not been added to the build settings"));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->scene_index_ = i;
    op->mode_ = mode;
    async_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::load_scene_async(int build_index, LoadSceneMode mode) {
    int i = find_build(build_index);
    if (i < 0) {
        log::error(str("Scene with build index ", build_index,
                       " couldn't be loaded because it has not been added to the build settings"));
        return nullptr;
    }
    return load_scene_async(defs_[static_cast<std::size_t>(i)].name, mode);
}

void SceneManager::reload_active_scene() {
    if (!active_.is_valid()) {
        log::error("reload: no active scene");
        return;
    }
    load_scene(active_.name, LoadSceneMode::Single);
}

bool SceneManager::load_scene_now(const std::string& name, LoadSceneMode mode) {
    int i = find_index(name);
    if (i < 0) {
        log::error(str("Scene '", name, "' couldn't be loaded because it has not been added to the build settings"));
        return false;
    }
    // A build destroys and compacts objects that the frame's loops are still walking, so inside a
    // frame the load joins the queue. True then means accepted, not yet built.
    if (world_.in_frame()) {
        ENGINE_CHECK(false, "load_scene_now inside a frame; deferring " << name);
        pending_.push_back({i, mode, nullptr});
        return true;
    }
    build(i, mode);
    return true;
}

void SceneManager::step_background() {
    for (auto& op : async_) {
        if (op->queued_ || op->done_) continue;
        auto& def = defs_[static_cast<std::size_t>(op->scene_index_)];
        std::size_t total = def.prepare.size();
        if (op->step_ < total) {
            def.prepare[op->step_]();
            ++op->step_;
        }
        // With 3 steps the progress reads 0.3, 0.6, 0.9. With none it is 0.9 at once, which also
        // avoids dividing by zero.
        op->progress_ = total == 0 ? 0.9f : 0.9f * static_cast<float>(op->step_) / static_cast<float>(total);
        // The last step and the queueing can fall in the same call. With activation held back, the
        // operation stays in async_ and is looked at again each frame.
        if (op->step_ >= total && op->allow_scene_activation) {
            op->queued_ = true;
            pending_.push_back({op->scene_index_, op->mode_, op});
        }
    }
    async_.erase(std::remove_if(async_.begin(), async_.end(),
                                [](const std::shared_ptr<AsyncOperation>& o) { return o->queued_ || o->done_; }),
                 async_.end());
}

void SceneManager::apply_pending() {
    // The queue is taken first: a load requested by a builder or an awake() goes into the fresh
    // pending_ and waits for the next frame.
    auto list = std::move(pending_);
    pending_.clear();
    for (auto& p : list) {
        build(p.def_index, p.mode);
        if (p.op) {
            p.op->progress_ = 1.0f;
            p.op->done_ = true;
        }
    }
}

void SceneManager::build(int def_index, LoadSceneMode mode) {
    SceneDefinition& def = defs_[static_cast<std::size_t>(def_index)];
    if (mode == LoadSceneMode::Single) {
        // Systems are told while the old objects still exist, and again after they are gone.
        for (auto& s : loaded_)
            for (auto& sys : world_.system_order_) sys->on_scene_unloading(s);
        world_.unload_scene_objects(-1);
        world_.compact();
        loaded_.clear();
        for (auto& sys : world_.system_order_) sys->on_scenes_unloaded();
        // Loads still being prepared in the background go on.
    }
    Scene s{next_handle_++, def.name, def.build_index};
    loaded_.push_back(s);
    if (mode == LoadSceneMode::Single || !active_.is_valid()) active_ = s;
    if (mode == LoadSceneMode::Single) world_.clock().mark_level_load();
    int saved = building_;
    building_ = s.handle;
    // The batch holds back awake() calls until the builder has created the whole scene.
    world_.begin_batch();
    if (def.build) def.build(s);
    // Restored before end_batch, so objects created in awake() land in the scene that was current
    // before this build; outside a nested build that is the active scene.
    building_ = saved;
    world_.end_batch();
    for (auto& sys : world_.system_order_) sys->on_scene_built(s);
}

}  // namespace engine
