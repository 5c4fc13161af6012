#pragma once
// A path-following mover on the navigation mesh. The crowd moves it in Phase::Navigation
// and its object's transform follows: the position, and the rotation turning towards the
// movement while `update_rotation` is set. Enabled on an active object = in the crowd.
//
// A destination is planned in the background of the next navigation step (path_pending()
// until then). The agent stops once the path left to walk is within stopping_distance;
// a destination at its own position leaves it standing.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class NavSystem;

class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;           // metres per second
    float angular_speed = 120.0f;  // degrees per second
    float acceleration = 8.0f;    // metres per second squared
    float stopping_distance = 0.0f;
    float radius = 0.4f;
    float height = 1.8f;
    float base_offset = 0.0f;  // the transform sits this far above the mesh point
    bool update_rotation = true;
    /// Holds the agent on its path without dropping the path.
    bool is_stopped = false;

    void on_enable() override;
    void on_disable() override;

    /// Plans a path to the mesh point nearest `target`. False when the agent is not on a
    /// mesh or `target` is off the mesh.
    bool set_destination(Vec3 target);
    /// The mesh point the agent is heading for (its own position without a destination).
    Vec3 destination() const;
    /// Along the path; 0 without a path, infinity while the path is being planned.
    float remaining_distance() const;
    bool has_path() const;
    bool path_pending() const;
    Vec3 velocity() const;
    /// Moves the agent (and its transform) to the mesh point nearest `p`, dropping its path.
    bool warp(Vec3 p);
    void reset_path();
    bool is_on_nav_mesh() const;

private:
    friend class NavSystem;
    NavSystem* system_ = nullptr;  // set while in the crowd
    int crowd_index_ = -1;         // -1: registered but not placed (no mesh)
    Vec3 destination_{0.0f};
    bool has_destination_ = false;
    bool arrived_ = false;
    std::uint64_t written_version_ = 0;  // transform version after our last write
    Vec3 written_pos_{0.0f};               // mesh point of that write
    // The mesh floats up to a voxel above the real floor; the gap seen where the agent was
    // placed is kept, so a zombie standing on the floor does not hop up when it walks.
    float surface_offset_ = 0.0f;
    // Parameters as last handed to the crowd, to skip unchanged updates.
    float applied_speed_ = -1.0f;
    float applied_accel_ = -1.0f;
    float applied_radius_ = -1.0f;
    float applied_height_ = -1.0f;
};

}  // namespace engine
