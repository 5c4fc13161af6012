#pragma once
// Position, rotation and scale in a parent hierarchy. Units: metres, degrees.
// World values are composed from the parent chain on each read.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Transform final : public Component {
public:
    // ---- local (relative to the parent)
    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    Vec3 local_euler_angles() const { return math::euler_angles(local_rotation_); }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat q);
    void set_local_scale(Vec3 s);
    void set_local_euler_angles(Vec3 e) { set_local_rotation(math::euler(e)); }

    // ---- world
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossy_scale() const;
    Vec3 euler_angles() const { return math::euler_angles(rotation()); }
    void set_position(Vec3 p);
    void set_rotation(Quat q);
    void set_euler_angles(Vec3 e) { set_rotation(math::euler(e)); }
    void set_position_and_rotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * math::forward(); }
    Vec3 right() const { return rotation() * math::right(); }
    Vec3 up() const { return rotation() * math::up(); }
    void set_forward(Vec3 f) { set_rotation(math::look_rotation(f)); }

    void translate(Vec3 d, bool world_space = false);
    /// Rotates by Euler angles about local axes (or world axes).
    void rotate(Vec3 euler_deg, bool world_space = false);
    void rotate_around(Vec3 point, Vec3 axis, float degrees);
    void look_at(Vec3 target, Vec3 world_up = Vec3(0, 1, 0));

    Vec3 transform_point(Vec3 local) const;
    Vec3 inverse_transform_point(Vec3 world) const;
    Vec3 transform_direction(Vec3 local) const;
    Vec3 inverse_transform_direction(Vec3 world) const;
    Mat4 local_to_world() const;

    // ---- hierarchy
    Transform* parent() const { return parent_; }
    /// Reparents; keeps the world pose when `world_stays` (then local values change).
    void set_parent(Transform* parent, bool world_stays = true);
    int child_count() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Child by name, or a path "a/b/c" of names below this transform.
    Transform* find(std::string_view path) const;
    Transform* root();
    bool is_child_of(const Transform* t) const;
    int sibling_index() const;
    void set_sibling_index(int i);

    /// Bumped on every change to this transform or an ancestor's; lets systems that copy
    /// poses (physics, rendering) see that gameplay moved an object.
    std::uint64_t version() const;

private:
    friend class GameObject;
    friend class World;
    void touch() { ++own_version_; }

    Vec3 local_position_{0.0f};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::uint64_t own_version_ = 1;
};

}  // namespace engine
