/*
 * Builds or reuses a navigation mesh for the loaded geometry and moves the registered agents over
 * it with a Detour crowd. The build entry points fill the triangle buffers in impl_ and meet in
 * build_input, which looks in the mesh in use, then memory, then disk, before voxelising. A new
 * mesh invalidates the query and the crowd, so these are dropped together and the crowd is made
 * again from agents_, the lasting list of who is registered. Each navigation step reads gameplay's
 * changes into the crowd, updates it, and writes the results back to the transforms. Transform
 * versions tell the system's own writes from gameplay's.
 */
#include "engine/nav/nav_system.h"

#include <DetourCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/nav/nav_backend.h"
#include "engine/nav/nav_mesh_agent.h"

#ifdef OVERRUN_NAV_WITH_PHYSICS
#include "engine/physics/collider.h"
#endif

namespace engine {

namespace {

// Starting crowd size; it doubles from here, so capacities run 64, 128, 256 and so on.
constexpr int kFirstCapacity = 64;
constexpr std::size_t kMemoryCacheEntries = 8;
constexpr float kMinRotateSpeed = 0.1f;  // m/s: slower than this the agent keeps its facing

// Built meshes of every world in this process, most recently used last.
std::vector<std::shared_ptr<const nav::BuiltMesh>>& memory_cache() {
    static std::vector<std::shared_ptr<const nav::BuiltMesh>> cache;
    return cache;
}
std::string& cache_dir() {
    static std::string dir;
    return dir;
}

// A hit is moved to the back, which keeps the front entry the least recently used one for
// keep_in_memory to evict. Returns null on a miss.
std::shared_ptr<const nav::BuiltMesh> take_from_memory(std::uint64_t hash) {
    auto& c = memory_cache();
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i]->hash != hash) continue;
        auto hit = c[i];
        c.erase(c.begin() + static_cast<std::ptrdiff_t>(i));
        c.push_back(hit);
        return hit;
    }
    return nullptr;
}

void keep_in_memory(std::shared_ptr<const nav::BuiltMesh> m) {
    auto& c = memory_cache();
    // Evicting only drops the cache's reference: a world still using that mesh holds its own
    // through impl_->built.
    if (c.size() >= kMemoryCacheEntries) c.erase(c.begin());
    c.push_back(std::move(m));
}

std::string disk_path(std::uint64_t hash) {
    char name[40];
    // The hash is the file name, always 16 hex digits, so builds with different geometry or
    // settings get separate files.
    std::snprintf(name, sizeof name, "navmesh_%016llx.bin", static_cast<unsigned long long>(hash));
    return cache_dir() + "/" + name;
}

double now_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace nav {
// max_speed is passed apart from a.speed because run() hands in 0 for an agent that is stopped or
// has arrived. Radius, height and acceleration are clamped here, so the agent's public fields may
// hold any small or negative value.
dtCrowdAgentParams agent_params(const NavMeshAgent& a, float max_speed) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = max_speed;
    // Both ranges scale with the body: a radius of 0.4 looks for neighbours within 4.8 m and
    // shortcuts its path over 12 m.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // A standing agent's steering is clamped to zero anyway: skip the sampling that would say so.
    // Crowd collisions still push it aside.
    if (max_speed > 0.0f) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Slot 0 is the one make_crowd fills from avoidance_params; the two must name the same slot.
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.separationWeight = 2.0f;
    return p;
}

void avoidance_params(dtObstacleAvoidanceParams& p) {
    // Medium quality: zombies shuffle, they do not need the best. Less (one refinement) still
    // closes round the player alike on the wave workload, but plays the missions otherwise.
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 2;
}

}  // namespace nav

NavSystem::NavSystem(World& world) : world_(world), impl_(std::make_unique<Impl>()) {
    world.subscribe(Phase::Navigation, this);
    // Accepts polygons with any flag set. Detour still rejects a polygon whose flags are all zero,
    // so built polygons need at least one.
    impl_->filter.setIncludeFlags(0xffff);
    impl_->filter.setExcludeFlags(0);
}

// Agents keep a raw pointer back to the system, so it is cleared here for those that outlive it.
NavSystem::~NavSystem() {
    for (auto* a : agents_) {
        a->system_ = nullptr;
        a->crowd_index_ = -1;
    }
}

void NavSystem::set_cache_dir(std::string dir) { cache_dir() = std::move(dir); }
void NavSystem::clear_memory_cache() { memory_cache().clear(); }

bool NavSystem::has_mesh() const { return impl_->mesh != nullptr; }
int NavSystem::polygon_count() const { return impl_->built ? impl_->built->polygons : 0; }
int NavSystem::crowd_capacity() const { return impl_->capacity; }

// [SECTION] building

void NavSystem::collect_colliders() {
    // The buffers are refilled from scratch for each build; without physics compiled in they stay
    // empty and the build reports no static geometry.
    impl_->xyz.clear();
    impl_->indices.clear();
#ifdef OVERRUN_NAV_WITH_PHYSICS
    // Every loaded scene: an additive load extends the walkable world.
    // Triggers are not ground, and an agent's own colliders (a zombie's body parts) move with it.
    for (auto& o : world_.objects()) {
        if (o->destroy_pending() || !o->active_in_hierarchy()) continue;
        bool on_agent = false;
        for (auto& c : o->components()) {
            auto* col = dynamic_cast<Collider*>(c.get());
            if (!col || col->destroy_pending() || !col->enabled() || col->is_trigger() || !col->has_valid_size() ||
                !col->is_static())
                continue;
            // Climbing the parents is put off until the object has a usable collider. One agent
            // above it rules out the whole object, hence the break.
            if (!on_agent) on_agent = o->get_component_in_parent<NavMeshAgent>() != nullptr;
            if (on_agent) break;
            col->append_world_triangles(impl_->xyz, impl_->indices);
        }
    }
#endif
}

void NavSystem::on_scenes_unloaded() {
    // A scene with the same mesh as the last one would keep its crowd and query (their path
    // queue, slots and node pool as the last mission left them), and run otherwise than the
    // same mission on its own. With every agent gone the next build starts them afresh (the
    // built mesh still comes from memory).
    if (agents_.empty()) clear();
}

void NavSystem::on_scene_built(const Scene& scene) {
    const double started = now_seconds();
    label_ = "scene '" + scene.name + "'";
    // Gathers all loaded scenes, not just this one, so an additive load rebuilds the mesh over old
    // and new ground together.
    collect_colliders();
    NavBuildResult r = build_input(started);
    // A scene without agents (a menu) needs no mesh; the warning waits for an agent.
    if (!r.ok && !agents_.empty()) warn_no_mesh(r.message);
}

NavBuildResult NavSystem::rebuild() {
    const double started = now_seconds();
    const auto& active = world_.scenes().active_scene();
    label_ = active.is_valid() ? "scene '" + active.name + "'" : std::string("the world");
    collect_colliders();
    NavBuildResult r = build_input(started);
    if (!r.ok) warn_no_mesh(r.message);
    return r;
}

// Replaces the collected geometry with the caller's. The next scene build or rebuild() collects
// colliders again and takes its place.
NavBuildResult NavSystem::build_from_triangles(const std::vector<float>& xyz, const std::vector<int>& indices,
                                               std::string_view label) {
    const double started = now_seconds();
    label_ = std::string(label);
    impl_->xyz = xyz;
    impl_->indices = indices;
    NavBuildResult r = build_input(started);
    if (!r.ok) warn_no_mesh(r.message);
    return r;
}

// Expects the triangles in impl_->xyz and impl_->indices. `started` comes from the caller so that
// the reported time includes collecting them.
NavBuildResult NavSystem::build_input(double started) {
    built_once_ = true;
    NavBuildResult r;
    r.input_triangles = static_cast<int>(impl_->indices.size() / 3);
    r.hash = nav::hash_input(impl_->xyz, impl_->indices, settings_);

    // Same input as the mesh in use: return before clear(), so the crowd, its paths and the
    // agents' places survive.
    if (impl_->mesh && impl_->built && impl_->built->hash == r.hash) {
        r.ok = r.from_cache = r.unchanged = true;
        r.tiles = static_cast<int>(impl_->built->tiles.size());
        r.polygons = impl_->built->polygons;
        r.seconds = now_seconds() - started;
        return r;
    }

    std::shared_ptr<const nav::BuiltMesh> built = take_from_memory(r.hash);
    if (!built && !cache_dir().empty()) {
        built = nav::load_from_disk(disk_path(r.hash), r.hash);
        // A disk hit is also put in memory, so the next build with this hash does not read the
        // file.
        if (built) keep_in_memory(built);
    }
    r.from_cache = built != nullptr;
    if (!built && r.input_triangles > 0) {
        built = nav::build_mesh(impl_->xyz, impl_->indices, settings_, r.hash, r.message);
        if (built) {
            keep_in_memory(built);
            if (!cache_dir().empty() && !nav::save_to_disk(disk_path(r.hash), *built))
                log::warning(str("navigation: could not write the mesh cache under ", cache_dir()));
        }
    } else if (!built) {
        r.message = "no static geometry";
    }

    // From here the old mesh is gone even if the new one fails; agents are then left registered
    // with no place. The local `built` keeps the new data alive through this call, which resets
    // impl_->built.
    clear();
    if (built) {
        impl_->mesh.reset(nav::instantiate(*built));
        impl_->query.reset(dtAllocNavMeshQuery());
        // 2048 is the query's limit on search nodes. If any part fails, mesh and query are both
        // dropped, so a query never exists without its mesh.
        if (!impl_->mesh || !impl_->query || dtStatusFailed(impl_->query->init(impl_->mesh.get(), 2048))) {
            r.message = "Detour refused the built mesh";
            impl_->mesh.reset();
            impl_->query.reset();
            built.reset();
        }
    }
    r.seconds = now_seconds() - started;
    if (!built) {
        r.from_cache = false;
        last_error_ = r.message;
        return r;
    }
    impl_->built = built;
    // Lets the same warning be logged again if a later build fails.
    warned_.clear();
    r.ok = true;
    r.tiles = static_cast<int>(built->tiles.size());
    r.polygons = built->polygons;
    if (!agents_.empty()) {
        // The smallest doubling that holds everyone: 64 agents stay at 64, 100 agents get 128.
        int cap = kFirstCapacity;
        while (cap < static_cast<int>(agents_.size())) cap *= 2;
        make_crowd(cap);
    }
    r.seconds = now_seconds() - started;
    return r;
}

void NavSystem::clear() {
    // Crowd slots die with the crowd, but the agents stay in agents_ and keep their destinations,
    // so the next crowd can place them and send them on.
    for (auto* a : agents_) a->crowd_index_ = -1;
    // The crowd goes first and the query next, since both point into the mesh.
    impl_->crowd.reset();
    impl_->capacity = 0;
    impl_->query.reset();
    impl_->mesh.reset();
    impl_->built.reset();
}

void NavSystem::warn_no_mesh(const std::string& why) {
    std::string line = str("navigation: no navigation mesh for ", label_.empty() ? std::string("the world") : label_,
                           " (", why.empty() ? std::string("nothing was built") : why, "); agents stay put");
    if (line == warned_) return;  // once per scene and reason, until a build succeeds
    log::warning(line);
    warned_ = std::move(line);
}

// [SECTION] the crowd

bool NavSystem::make_crowd(int capacity) {
    // The crowd is sized for its widest agent. The default settings give 0.6 (0.4 times 1.5); an
    // agent of radius 1 raises it to 1.
    float max_radius = std::max(0.6f, settings_.agent_radius * 1.5f);
    for (auto* a : agents_) max_radius = std::max(max_radius, a->radius);
    impl_->crowd.reset(dtAllocCrowd());
    if (!impl_->crowd || !impl_->crowd->init(capacity, max_radius, impl_->mesh.get())) {
        impl_->crowd.reset();
        impl_->capacity = 0;
        log::error("navigation: could not create the crowd");
        return false;
    }
    impl_->capacity = capacity;
    impl_->max_radius = max_radius;
    // Starts from Detour's own values, so fields that avoidance_params leaves alone keep their
    // defaults.
    dtObstacleAvoidanceParams p = *impl_->crowd->getObstacleAvoidanceParams(0);
    nav::avoidance_params(p);
    impl_->crowd->setObstacleAvoidanceParams(0, &p);
    // The old slots belonged to the crowd just replaced. Placing everyone again also asks for new
    // paths to their destinations.
    for (auto* a : agents_) {
        a->crowd_index_ = -1;
        place(a);
    }
    return true;
}

// Keeps only a gap that voxel rounding can explain. With cells 0.1 high the limit is 0.15: a
// transform 0.05 below the mesh keeps its offset, one a metre above gets 0 and is set down on the
// mesh when next written.
float NavSystem::surface_offset(float transform_y, float mesh_y) const {
    const float d = transform_y - mesh_y;
    return std::fabs(d) <= settings_.cell_height * 1.5f ? d : 0.0f;
}

// Adds `a` to the crowd at its transform, with its destination if it had one.
bool NavSystem::place(NavMeshAgent* a) {
    if (!impl_->crowd) return false;
    Vec3 p = a->transform()->position();
    p.y -= a->base_offset;
    dtCrowdAgentParams params = nav::agent_params(*a, a->speed);
    const int idx = impl_->crowd->addAgent(&p.x, &params);
    // Detour returns -1 when every slot is taken; the agent is then left unplaced.
    if (idx < 0) return false;
    a->crowd_index_ = idx;
    a->applied_speed_ = a->speed;
    a->applied_accel_ = a->acceleration;
    a->applied_radius_ = a->radius;
    a->applied_height_ = a->height;
    a->arrived_ = false;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(idx);
    // addAgent snaps to the mesh, so its position is read back rather than assumed. Recording it
    // with the transform's version makes the next run() see no outside move.
    a->written_pos_ = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
    a->surface_offset_ = surface_offset(p.y, ag->npos[1]);
    a->written_version_ = a->transform()->version();
    if (a->has_destination_) {
        const float ext[3] = {2.0f, 4.0f, 2.0f};
        dtPolyRef ref = 0;
        float nearest[3];
        // The crowd's targets need a polygon, and references from an earlier mesh mean nothing
        // here, so the stored point is looked up again. If the new mesh has nothing near it, the
        // destination is dropped.
        impl_->query->findNearestPoly(&a->destination_.x, ext, &impl_->filter, &ref, nearest);
        if (ref) impl_->crowd->requestMoveTarget(idx, ref, nearest);
        else a->has_destination_ = false;
    }
    return true;
}

void NavSystem::add_agent(NavMeshAgent* a) {
    a->system_ = this;
    a->crowd_index_ = -1;
    // Registered before any mesh is looked for: without one the agent waits in the list, and the
    // next successful build places it.
    agents_.push_back(a);
    if (!built_once_) rebuild();  // the system came to life after its scene was built
    if (!impl_->mesh) {
        warn_no_mesh(last_error_);
        return;
    }
    if (!impl_->crowd) {
        // Places the new agent too, as it is already in agents_.
        make_crowd(kFirstCapacity);
        return;
    }
    if (!place(a)) make_crowd(impl_->capacity * 2);  // full: a larger crowd, everyone placed again
}

void NavSystem::remove_agent(NavMeshAgent* a) {
    if (impl_->crowd && a->crowd_index_ >= 0) impl_->crowd->removeAgent(a->crowd_index_);
    a->crowd_index_ = -1;
    a->system_ = nullptr;
    auto it = std::find(agents_.begin(), agents_.end(), a);
    // Fills the gap with the last entry instead of shifting, so the order of agents_ is not kept.
    // Crowd slots are separate from it and stay valid.
    if (it != agents_.end()) {
        *it = agents_.back();
        agents_.pop_back();
    }
}

void NavSystem::run(Phase) {
    dtCrowd* crowd = impl_->crowd.get();
    const float dt = world_.clock().delta_time();
    // A paused clock moves nobody and leaves the transforms alone.
    if (!crowd || dt <= 0.0f) return;

    for (NavMeshAgent* a : agents_) {
        if (a->crowd_index_ < 0) continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(a->crowd_index_);
        // An agent that found no polygon when placed is not in the walking state, so its transform
        // is never written.
        if (!ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        Transform* t = a->transform();

        // Gameplay moved the object: the agent follows, along the mesh surface.
        if (t->version() != a->written_version_) {
            Vec3 p = t->position();
            p.y -= a->base_offset;
            // Compares horizontally, with a threshold of 0.1 mm. A change of height or rotation
            // alone leaves the agent where it is on the mesh and only refreshes the offset below.
            if (dtVdist2DSqr(&p.x, ag->npos) > 1e-8f) {
                // Slides the corridor along the surface to the new point, stopping at mesh
                // borders, so the path is kept. The agent takes the corridor's position, which may
                // fall short of the transform's; warp() is the call for jumps.
                ag->corridor.movePosition(&p.x, impl_->query.get(), &impl_->filter);
                dtVcopy(ag->npos, ag->corridor.getPos());
                a->written_pos_ = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
            }
            a->surface_offset_ = surface_offset(p.y, ag->npos[1]);
            a->written_version_ = t->version();
        }

        // Stop once the path left is within the stopping distance (the path stays).
        a->arrived_ = false;
        // The corners were found by the last crowd update and cover only the next stretch. The
        // distance left is known only when the last of them is the path's end.
        if (a->has_destination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners > 0 &&
            (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            // At least 1 cm, because a distance of exactly 0 would hardly ever be met.
            const float enough = std::max(a->stopping_distance, 0.01f);
            float left = dtVdist(ag->npos, &ag->cornerVerts[0]);
            // Adds up the legs only while the sum is still within reach. With a stopping distance
            // of 2, corners 1.5 and then 1 further give 2.5, so the agent walks on although the
            // first corner is close.
            for (int i = 1; i < ag->ncorners && left <= enough; ++i)
                left += dtVdist(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
            a->arrived_ = left <= enough;
        }
        const float want_speed = (a->is_stopped || a->arrived_) ? 0.0f : std::max(0.0f, a->speed);
        if (a->arrived_) {
            // Without this the agent would coast to a halt under its acceleration limit and
            // overshoot. An agent held by is_stopped does slow down that way.
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
        }
        // applied_speed_ holds the speed last sent, 0 while standing, so stopping and setting off
        // each cause one update and steady walking none.
        if (want_speed != a->applied_speed_ || a->acceleration != a->applied_accel_ || a->radius != a->applied_radius_ ||
            a->height != a->applied_height_) {
            dtCrowdAgentParams params = nav::agent_params(*a, want_speed);
            crowd->updateAgentParameters(a->crowd_index_, &params);
            a->applied_speed_ = want_speed;
            a->applied_accel_ = a->acceleration;
            a->applied_radius_ = a->radius;
            a->applied_height_ = a->height;
        }
    }

    crowd->update(dt, nullptr);

    for (NavMeshAgent* a : agents_) {
        if (a->crowd_index_ < 0) continue;
        const dtCrowdAgent* ag = crowd->getAgent(a->crowd_index_);
        if (!ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        const Vec3 npos(ag->npos[0], ag->npos[1], ag->npos[2]);
        const Vec3 flat(ag->vel[0], 0.0f, ag->vel[2]);
        const bool turn = a->update_rotation && math::sqr_length(flat) > kMinRotateSpeed * kMinRotateSpeed;
        // An exact comparison suffices, as written_pos_ is a copy of the crowd's own position.
        if (npos == a->written_pos_ && !turn) continue;  // standing agents leave their transform alone
        Transform* t = a->transform();
        // Undoes the subtraction made on reading: the mesh point plus the kept gap plus
        // base_offset gives the transform's height.
        const Vec3 pos(npos.x, npos.y + a->surface_offset_ + a->base_offset, npos.z);
        if (turn)
            t->set_position_and_rotation(pos, math::rotate_towards(t->rotation(), math::look_rotation(flat),
                                                                   a->angular_speed * dt));
        else
            t->set_position(pos);
        // Must follow the write: the version taken now is what marks this change as ours in the
        // next step.
        a->written_pos_ = npos;
        a->written_version_ = t->version();
    }
}

// [SECTION] queries

bool NavSystem::sample_position(Vec3 p, float max_distance, Vec3& out) const {
    if (!impl_->query) return false;
    // Half-extents of a search box: a max_distance of 2 looks 2 m to each side and 4 m up and
    // down.
    const float ext[3] = {max_distance, max_distance * 2.0f, max_distance};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success even when the box holds no polygon, so the reference has to be
    // checked as well.
    if (dtStatusFailed(impl_->query->findNearestPoly(&p.x, ext, &impl_->filter, &ref, nearest)) || !ref) return false;
    out = Vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

bool NavSystem::calculate_path(Vec3 from, Vec3 to, std::vector<Vec3>& out) const {
    // Cleared before any early return, so a failed call leaves no corners of an earlier path.
    out.clear();
    dtNavMeshQuery* q = impl_->query.get();
    if (!q) return false;
    const float ext[3] = {2.0f, 4.0f, 2.0f};
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    q->findNearestPoly(&from.x, ext, &impl_->filter, &a, pa);
    q->findNearestPoly(&to.x, ext, &impl_->filter, &b, pb);
    if (!a || !b) return false;
    int n = 0;
    // Writes to scratch buffers in impl_, shared by all calls on this system despite the const.
    if (dtStatusFailed(q->findPath(a, b, pa, pb, &impl_->filter, impl_->path, &n, Impl::kMaxPath)) || n == 0)
        return false;
    // When `to` cannot be reached, Detour succeeds with a path to the polygon nearest it. A route
    // cut off at kMaxPath ends short of `b` too, and both count as no path.
    if (impl_->path[n - 1] != b) return false;  // only part of the way
    int nc = 0;
    q->findStraightPath(pa, pb, impl_->path, n, impl_->corners, impl_->corner_flags, impl_->corner_polys, &nc,
                        Impl::kMaxCorners);
    for (int i = 0; i < nc; ++i) out.emplace_back(impl_->corners[i * 3], impl_->corners[i * 3 + 1], impl_->corners[i * 3 + 2]);
    return nc > 0;
}

}  // namespace engine
