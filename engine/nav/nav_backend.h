#pragma once
// Internal: the Detour side of NavSystem. Only engine/nav sources, its tests and the bench
// include this (it needs the Recast include folder); behaviours never do.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"

namespace engine {
namespace nav {

/// A built mesh as the tile blobs Detour reads, plus the grid it was built on.
struct BuiltMesh {
    std::uint64_t hash = 0;
    dtNavMeshParams params{};
    std::vector<std::vector<unsigned char>> tiles;
    int polygons = 0;
};

/// Voxelises the soup tile by tile. Null (and `error`) when no polygon came out.
std::shared_ptr<const BuiltMesh> build_mesh(const std::vector<float>& xyz, const std::vector<int>& indices,
                                            const NavMeshSettings& s, std::uint64_t hash, std::string& error);
/// A fresh Detour mesh holding copies of the blobs.
dtNavMesh* instantiate(const BuiltMesh& m);
std::uint64_t hash_input(const std::vector<float>& xyz, const std::vector<int>& indices, const NavMeshSettings& s);

bool save_to_disk(const std::string& path, const BuiltMesh& m);
std::shared_ptr<const BuiltMesh> load_from_disk(const std::string& path, std::uint64_t hash);

dtCrowdAgentParams agent_params(const NavMeshAgent& a, float max_speed);
/// The crowd's obstacle avoidance (slot 0), as every crowd of the game samples it.
void avoidance_params(dtObstacleAvoidanceParams& p);

struct DtDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

}  // namespace nav

struct NavSystem::Impl {
    std::shared_ptr<const nav::BuiltMesh> built;
    std::unique_ptr<dtNavMesh, nav::DtDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, nav::DtDeleter> query;
    std::unique_ptr<dtCrowd, nav::DtDeleter> crowd;
    int capacity = 0;
    float max_radius = 0.0f;
    dtQueryFilter filter;
    // Scratch kept between calls so queries and frames do not allocate.
    std::vector<float> xyz;
    std::vector<int> indices;
    static constexpr int kMaxPath = 512;
    static constexpr int kMaxCorners = 256;
    dtPolyRef path[kMaxPath];
    float corners[kMaxCorners * 3];
    unsigned char corner_flags[kMaxCorners];
    dtPolyRef corner_polys[kMaxCorners];
};

}  // namespace engine
