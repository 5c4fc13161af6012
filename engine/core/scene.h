#pragma once
// Scenes registered by name and build index, each with a builder that creates its objects.
//
// Loading as the only scene destroys every object not marked to survive loads and builds
// the new scene at the end of the frame. Adding keeps the open scenes. A background load
// runs the scene's preparation steps one per frame (progress 0..0.9), holds at 0.9 while
// activation is held back, then builds at the end of a frame (progress 1, done).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

struct Scene {
    int handle = -1;  // unique per load
    std::string name;
    int build_index = -1;
    bool is_valid() const { return handle >= 0; }
};

enum class LoadSceneMode { Single, Additive };

/// Progress of a background load. Shared with the caller; read it each frame.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    bool allow_scene_activation = true;

private:
    friend class SceneManager;
    float progress_ = 0.0f;
    bool done_ = false;
    std::size_t step_ = 0;
    int scene_index_ = -1;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    bool queued_ = false;
};

struct SceneDefinition {
    std::string name;
    int build_index = -1;
    /// Creates the scene's objects (they land in the scene being built).
    std::function<void(const Scene&)> build;
    /// Work a background load does before building (reading tables, warming caches).
    std::vector<std::function<void()>> prepare;
};

class SceneManager {
public:
    explicit SceneManager(World& w) : world_(w) {}

    /// Registers a scene; a second registration of a name or build index replaces it.
    void register_scene(SceneDefinition def);
    bool has_scene(const std::string& name) const;
    int build_index_of(const std::string& name) const;  // -1 when unknown
    int scene_count_in_build() const;

    /// Deferred to the end of the frame. False (and an error line) for unknown scenes.
    bool load_scene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    bool load_scene(int build_index, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> load_scene_async(const std::string& name,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> load_scene_async(int build_index,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads the active scene again as the only scene.
    void reload_active_scene();
    /// Loads now, outside any frame: for start-up and tests.
    bool load_scene_now(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

    const Scene& active_scene() const { return active_; }
    const std::vector<Scene>& loaded_scenes() const { return loaded_; }
    bool is_loaded(const std::string& name) const;
    /// The scene that objects created right now land in.
    int creation_scene() const;
    /// Handle of the scene that holds objects surviving loads.
    static constexpr int kSurvivorScene = 0;

    // Called by the world.
    void step_background();
    void apply_pending();
    bool has_pending() const { return !pending_.empty(); }

private:
    int find_index(const std::string& name) const;
    int find_build(int build_index) const;
    void build(int def_index, LoadSceneMode mode);

    World& world_;
    std::vector<SceneDefinition> defs_;
    std::vector<Scene> loaded_;
    Scene active_;
    int building_ = -1;
    int next_handle_ = 1;
    struct Pending {
        int def_index;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<Pending> pending_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
};

}  // namespace engine
