#pragma once
// Colliders: the shapes the physics world knows. Units: metres; `center` is in the
// object's local space and scales with it. A collider on an object (or below an object)
// with a Rigidbody moves with that body; any other collider is static and follows its
// transform when gameplay moves it. Layer and tag come from the object.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

class Rigidbody;
class PhysicsSystem;
class CharacterController;
namespace detail {
struct Actor;
}

/// World-space axis-aligned box.
struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool contains(Vec3 p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

class Collider : public Behaviour {
public:
    enum class Kind { Box, Sphere, Capsule, Mesh };

    Kind kind() const { return kind_; }
    bool is_trigger() const { return is_trigger_; }
    void set_is_trigger(bool on);
    /// The object's layer (0..31).
    int layer() const;

    /// World-space bounds of the shape as placed now (from the transform).
    Bounds bounds() const;
    /// The Rigidbody on this object or the nearest parent, if any.
    Rigidbody* attached_rigidbody() const;
    /// No non-kinematic Rigidbody on this object or its parents: the shape stays put unless
    /// gameplay moves it. Character controllers are never static.
    virtual bool is_static() const;
    /// World-space triangles approximating the shape (the navigation mesh is built from these).
    /// Appends x,y,z per vertex to `xyz` and three indices per triangle, offset by the vertex
    /// count already in `xyz`.
    void append_world_triangles(std::vector<float>& xyz, std::vector<int>& indices) const;
    /// Closest point of the shape to `p` (p itself when inside), world space.
    Vec3 closest_point(Vec3 p) const;

    /// False for a zero or negative size: such a collider is left out of the simulation.
    virtual bool has_valid_size() const = 0;

    // ---- lifecycle
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

protected:
    explicit Collider(Kind k) : kind_(k) {}
    /// Tells the physics world that the shape changed (size, centre, trigger flag).
    void shape_changed();
    /// Local-space triangles of the shape before the object's transform.
    virtual void local_triangles(std::vector<Vec3>& verts, std::vector<int>& tris) const = 0;

private:
    friend class PhysicsSystem;
    friend class CharacterController;
    friend struct detail::Actor;
    Kind kind_;
    bool is_trigger_ = false;
    bool warned_ = false;
    detail::Actor* actor_ = nullptr;
    int part_ = -1;  // index in the actor's parts
};

class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    Vec3 center() const { return center_; }
    Vec3 size() const { return size_; }  // full edge lengths, local units
    void set_center(Vec3 c);
    void set_size(Vec3 s);
    bool has_valid_size() const override { return size_.x > 0 && size_.y > 0 && size_.z > 0; }

protected:
    void local_triangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

private:
    Vec3 center_{0.0f};
    Vec3 size_{1.0f};
};

class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    Vec3 center() const { return center_; }
    float radius() const { return radius_; }
    void set_center(Vec3 c);
    void set_radius(float r);
    bool has_valid_size() const override { return radius_ > 0; }

protected:
    void local_triangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    enum Axis { X = 0, Y = 1, Z = 2 };
    CapsuleCollider() : Collider(Kind::Capsule) {}
    Vec3 center() const { return center_; }
    float radius() const { return radius_; }
    /// Total height, end cap to end cap; never less than 2 * radius in effect.
    float height() const { return height_; }
    int direction() const { return direction_; }
    void set_center(Vec3 c);
    void set_radius(float r);
    void set_height(float h);
    void set_direction(int axis);
    bool has_valid_size() const override { return radius_ > 0 && height_ > 0; }

protected:
    CapsuleCollider(Kind k) : Collider(k) {}
    void local_triangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

private:
    Vec3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = Y;
};

/// A static triangle mesh (level geometry). On a dynamic Rigidbody it is left out.
class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(Kind::Mesh) {}
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    /// Local-space vertices and three indices per triangle.
    void set_mesh(std::vector<Vec3> vertices, std::vector<int> indices);
    bool has_valid_size() const override;

protected:
    void local_triangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
