/*
 * Ties a component to one agent of the Detour crowd. Enabling registers it with NavSystem; after
 * that, calls look the agent up by crowd_index_ instead of holding a pointer to it. Destinations
 * and warp points are snapped to the mesh before use, while velocity and path state are read back
 * from the crowd. has_destination_ gates the path queries, and without a live agent they return
 * neutral values.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <DetourCommon.h>

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/nav/nav_backend.h"

namespace engine {

namespace {
const float kTargetExtents[3] = {2.0f, 4.0f, 2.0f};  // how far a destination may lie off the mesh

// Folds a missing system, a missing crowd, a negative index and an inactive slot into one null
// result, so callers need a single test.
const dtCrowdAgent* crowd_agent(NavSystem* sys, int idx) {
    if (!sys || idx < 0) return nullptr;
    dtCrowd* crowd = sys->impl().crowd.get();
    if (!crowd) return nullptr;
    const dtCrowdAgent* ag = crowd->getAgent(idx);
    return ag && ag->active ? ag : nullptr;
}
}  // namespace

void NavMeshAgent::on_enable() { World::current().system<NavSystem>().add_agent(this); }

void NavMeshAgent::on_disable() {
    if (system_) system_->remove_agent(this);
}

bool NavMeshAgent::is_on_nav_mesh() const {
    const dtCrowdAgent* ag = crowd_agent(system_, crowd_index_);
    return ag && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavMeshAgent::set_destination(Vec3 target) {
    if (!is_on_nav_mesh()) return false;
    auto& impl = system_->impl();
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero ref when no polygon lies within the extents, so both are
    // tested. On failure the earlier destination stays in force.
    if (dtStatusFailed(impl.query->findNearestPoly(&target.x, kTargetExtents, &impl.filter, &ref, nearest)) || !ref)
        return false;
    if (!impl.crowd->requestMoveTarget(crowd_index_, ref, nearest)) return false;
    destination_ = Vec3(nearest[0], nearest[1], nearest[2]);
    has_destination_ = true;
    return true;
}

Vec3 NavMeshAgent::destination() const {
    if (has_destination_) return destination_;
    const dtCrowdAgent* ag = crowd_agent(system_, crowd_index_);
    return ag ? Vec3(ag->npos[0], ag->npos[1], ag->npos[2]) : transform()->position();
}

bool NavMeshAgent::path_pending() const {
    const dtCrowdAgent* ag = crowd_agent(system_, crowd_index_);
    if (!ag || !has_destination_) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::has_path() const {
    const dtCrowdAgent* ag = crowd_agent(system_, crowd_index_);
    return ag && has_destination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

float NavMeshAgent::remaining_distance() const {
    // Infinity keeps a caller's test for a small distance from passing before the path is known.
    if (path_pending()) return std::numeric_limits<float>::infinity();
    if (!has_path()) return 0.0f;
    auto& impl = system_->impl();
    dtCrowdAgent* ag = impl.crowd->getEditableAgent(crowd_index_);
    // The crowd keeps only the next few corners; walk the whole corridor for the rest.
    const int n = ag->corridor.findCorners(impl.corners, impl.corner_flags, impl.corner_polys, NavSystem::Impl::kMaxCorners,
                                           impl.query.get(), &impl.filter);
    if (n == 0) return 0.0f;
    // Adds the leg to the first corner and then corner to corner: legs of 3, 4 and 2 give 9.
    float left = dtVdist(ag->npos, &impl.corners[0]);
    for (int i = 1; i < n; ++i) left += dtVdist(&impl.corners[(i - 1) * 3], &impl.corners[i * 3]);
    // Without the end flag the corner list stopped short of the target, so the rest is counted as
    // a straight line.
    if (!(impl.corner_flags[n - 1] & DT_STRAIGHTPATH_END)) left += dtVdist(&impl.corners[(n - 1) * 3], ag->corridor.getTarget());
    return left;
}

Vec3 NavMeshAgent::velocity() const {
    const dtCrowdAgent* ag = crowd_agent(system_, crowd_index_);
    return ag ? Vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vec3(0.0f);
}

bool NavMeshAgent::warp(Vec3 p) {
    if (!system_ || !system_->impl().crowd) return false;
    auto& impl = system_->impl();
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl.query->findNearestPoly(&p.x, kTargetExtents, &impl.filter, &ref, nearest)) || !ref)
        return false;
    // The old agent goes only once the new spot is known to be on the mesh, so a failed lookup
    // changes nothing.
    if (crowd_index_ >= 0) impl.crowd->removeAgent(crowd_index_);
    crowd_index_ = -1;
    has_destination_ = false;
    // Keep the asked height when it is the floor the mesh floats just above.
    const float y = std::fabs(p.y - nearest[1]) <= system_->settings().cell_height * 1.5f ? p.y : nearest[1];
    transform()->set_position(Vec3(nearest[0], y + base_offset, nearest[2]));
    return system_->place(this);
}

void NavMeshAgent::reset_path() {
    // The local flags below are cleared even when there is no crowd agent to reset.
    if (system_ && system_->impl().crowd && crowd_index_ >= 0) system_->impl().crowd->resetMoveTarget(crowd_index_);
    has_destination_ = false;
    arrived_ = false;
}

}  // namespace engine
