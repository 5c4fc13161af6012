#pragma once
// The navigation mesh of the loaded scenes and the crowd that moves every NavMeshAgent.
//
// The mesh is built from the static colliders of the loaded scenes after each scene is
// built (and on rebuild()). A build is keyed by a hash of its input geometry and settings:
// an unchanged scene reuses the mesh kept in memory (or on disk, see set_cache_dir) instead
// of voxelising again. Agents move in Phase::Navigation, after animation and before
// late_update. Without a mesh, agents stand still and a warning names the scene.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {

class NavMeshAgent;

/// Voxel and agent sizes for a build. Defaults fit humanoid zombies.
struct NavMeshSettings {
    float cell_size = 0.2f;    // metres, horizontal voxel size
    float cell_height = 0.1f;  // metres, vertical voxel size
    float agent_height = 1.8f;
    float agent_radius = 0.4f;
    float agent_max_climb = 0.4f;
    float agent_max_slope = 45.0f;  // degrees
    int region_min_size = 8;        // cells (side of a square): smaller islands are dropped
    int region_merge_size = 20;
    float edge_max_length = 12.0f;  // metres
    float edge_max_error = 1.3f;    // cells
    float detail_sample_distance = 6.0f;   // cells
    float detail_sample_max_error = 1.0f;  // cell heights
    int tile_size = 64;  // cells per tile side; a 120 m level is about 10 x 10 tiles
    int build_threads = 0;  // 0: up to the hardware's count (at most 8)
};

/// What a build did.
struct NavBuildResult {
    bool ok = false;          // a mesh with at least one polygon is in use
    bool from_cache = false;  // reused from memory or disk; nothing was voxelised
    bool unchanged = false;   // same input as the mesh in use: kept as it was
    int tiles = 0;
    int polygons = 0;
    int input_triangles = 0;
    double seconds = 0.0;  // wall time of the whole call, input collection included
    std::uint64_t hash = 0;
    std::string message;  // why it failed
};

class NavSystem final : public System {
public:
    explicit NavSystem(World& world);
    ~NavSystem() override;

    void run(Phase phase) override;
    void on_scene_built(const Scene& scene) override;
    void on_scenes_unloaded() override;

    NavMeshSettings& settings() { return settings_; }

    /// Builds from the static colliders of every loaded scene.
    NavBuildResult rebuild();
    /// Builds from a triangle soup: xyz triples and three indices per triangle.
    NavBuildResult build_from_triangles(const std::vector<float>& xyz, const std::vector<int>& indices,
                                        std::string_view label = "triangles");
    /// Drops the mesh; agents stand still until the next build.
    void clear();
    bool has_mesh() const;
    int polygon_count() const;

    // ---- queries
    /// Nearest mesh point within `max_distance` (horizontally; twice that vertically).
    bool sample_position(Vec3 p, float max_distance, Vec3& out) const;
    /// Corner points of the shortest path, `from` and `to` snapped to the mesh. False when
    /// either end is off the mesh or no path joins them (out is then empty).
    bool calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>& out) const;

    int agent_count() const { return static_cast<int>(agents_.size()); }
    int crowd_capacity() const;

    /// A folder for built meshes kept across runs ("" turns the disk cache off, the default).
    static void set_cache_dir(std::string dir);
    /// Forgets the meshes kept in memory by every world.
    static void clear_memory_cache();

    /// Backend state; defined in nav_backend.h.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class NavMeshAgent;
    void add_agent(NavMeshAgent* a);
    void remove_agent(NavMeshAgent* a);
    void collect_colliders();
    NavBuildResult build_input(double started);
    bool make_crowd(int capacity);
    bool place(NavMeshAgent* a);
    float surface_offset(float transform_y, float mesh_y) const;
    void warn_no_mesh(const std::string& why);

    World& world_;
    NavMeshSettings settings_;
    std::unique_ptr<Impl> impl_;
    std::vector<NavMeshAgent*> agents_;
    std::string label_;  // scene (or caller) of the latest build
    std::string last_error_;
    bool built_once_ = false;
    std::string warned_;  // the last no-mesh warning
};

}  // namespace engine
