/*
 * Turns collider settings and the object's transform into world-space answers, and tells the
 * physics system when a shape has changed. The setters store a value and go through
 * shape_changed(), which marks the collider dirty; enabling marks it dirty as well, while
 * disabling and destroying remove it. Triangle output runs from append_world_triangles() to the
 * subclass's local_triangles() and then through the transform. bounds() and closest_point() work
 * straight from the transform and the shape fields, so they don't wait for a physics step.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

namespace {

// Returns null when there is no current world or it has no physics system, so callers can skip the
// notification, for example during teardown.
PhysicsSystem* find_physics() {
    return World::has_current() ? World::current().find_system<PhysicsSystem>() : nullptr;
}

// Takes the absolute value of each component, so a mirroring scale such as (-2, 1, 1) still gives
// positive extents.
Vec3 max_abs(Vec3 s) { return glm::abs(s); }
float max3(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// Capsule or sphere along `axis`: rows of rings from the bottom pole to the top pole;
// `half` is the half length of the straight middle part.
void round_triangles(Vec3 c, float r, float half, int axis, std::vector<Vec3>& v, std::vector<int>& t) {
    // Vertices are appended after whatever `v` already holds, and `base` shifts the indices to
    // match. A capsule gets 5 + 5 = 10 rings of 12 vertices; a sphere gets 9.
    const int slices = 12, rows_per_cap = 4;
    // Taking the other two axes in cyclic order keeps the frame right-handed for X, Y and Z, so
    // one winding faces outward for all three.
    int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
    int base = static_cast<int>(v.size());
    int rows = 0;
    auto ring = [&](float lat, float offset) {
        for (int j = 0; j < slices; ++j) {
            float lon = 2.0f * math::kPi * j / slices;
            Vec3 p(0.0f);
            p[axis] = std::sin(lat) * r + offset;
            p[a1] = std::cos(lat) * std::cos(lon) * r;
            p[a2] = std::cos(lat) * std::sin(lon) * r;
            v.push_back(c + p);
        }
        ++rows;
    };
    for (int i = 0; i <= rows_per_cap; ++i) ring(-math::kPi / 2 + (math::kPi / 2) * i / rows_per_cap, -half);
    // With no straight part, the upper cap's first ring would coincide with the equator ring just
    // added, so it is skipped. A capsule needs both, since they sit at -half and +half.
    for (int i = (half > 0 ? 0 : 1); i <= rows_per_cap; ++i) ring((math::kPi / 2) * i / rows_per_cap, half);
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j < slices; ++j) {
            // Wraps the last slice back to the first to close the ring. At the poles a ring
            // collapses to one point, so one triangle of each quad there has no area.
            int j2 = (j + 1) % slices;
            int a = base + i * slices + j, b = base + i * slices + j2;
            int d = base + (i + 1) * slices + j, e = base + (i + 1) * slices + j2;
            t.insert(t.end(), {a, b, e, a, e, d});
        }
}

}  // namespace

// ---------------------------------------------------------------- Collider

void Collider::set_is_trigger(bool on) {
    if (on == is_trigger_) return;
    is_trigger_ = on;
    shape_changed();
}

int Collider::layer() const { return game_object() ? game_object()->layer() : 0; }

Rigidbody* Collider::attached_rigidbody() const {
    // Starts at the collider's own object and walks up. A disabled or dying body is passed over,
    // so a usable one higher up can still be found.
    for (const GameObject* g = game_object(); g; g = g->parent_object())
        for (auto& c : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !rb->destroy_pending() && rb->enabled())
                return rb;
    return nullptr;
}

bool Collider::is_static() const {
    Rigidbody* rb = attached_rigidbody();
    return !rb || rb->is_kinematic();
}

void Collider::shape_changed() {
    // Changes made while inactive need no notice, because on_enable() marks the collider dirty
    // anyway.
    if (!is_active_and_enabled()) return;
    if (auto* p = find_physics()) p->mark_dirty(this);
}

void Collider::on_enable() { World::current().system<PhysicsSystem>().mark_dirty(this); }
void Collider::on_disable() {
    if (auto* p = find_physics()) p->remove(this);
}
void Collider::on_destroy() {
    if (auto* p = find_physics()) p->remove(this);
}

void Collider::append_world_triangles(std::vector<float>& xyz, std::vector<int>& indices) const {
    if (!has_valid_size() || !transform()) return;
    std::vector<Vec3> verts;
    std::vector<int> tris;
    local_triangles(verts, tris);
    Mat4 m = transform()->local_to_world();
    // A negative determinant, as with scale (-1, 1, 1), turns triangles inside out. Swapping the
    // last two indices below restores the facing.
    bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
    // Counts vertices, not floats: 12 floats already in `xyz` make the new indices start at 4.
    int base = static_cast<int>(xyz.size() / 3);
    for (const Vec3& p : verts) {
        Vec3 w = Vec3(m * Vec4(p, 1.0f));
        xyz.insert(xyz.end(), {w.x, w.y, w.z});
    }
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        if (mirrored)
            indices.insert(indices.end(), {base + tris[i], base + tris[i + 2], base + tris[i + 1]});
        else
            indices.insert(indices.end(), {base + tris[i], base + tris[i + 1], base + tris[i + 2]});
    }
}

Bounds Collider::bounds() const {
    Bounds b;
    if (!transform()) return b;
    Vec3 pos = transform()->position();
    Quat rot = transform()->rotation();
    Vec3 s = max_abs(transform()->lossy_scale());
    // Encloses a rotated box: each world extent sums the absolute contributions of the three
    // rotated axes. A unit half-size turned 45 degrees about Y reaches about 1.41 along X. The
    // centre uses the signed scale, so mirroring moves it to the other side.
    auto from_box = [&](Vec3 center, Vec3 half) {
        Vec3 c = pos + rot * (center * transform()->lossy_scale());
        glm::mat3 r = glm::mat3_cast(rot);
        Vec3 ext(0.0f);
        for (int i = 0; i < 3; ++i) ext += glm::abs(r[i]) * half[i];
        b.min = c - ext;
        b.max = c + ext;
    };
    // The casts are unchecked and rely on each subclass having passed its matching Kind to the
    // constructor.
    switch (kind_) {
        case Kind::Box: {
            auto* bc = static_cast<const BoxCollider*>(this);
            from_box(bc->center(), glm::abs(bc->size()) * s * 0.5f);
            break;
        }
        case Kind::Sphere: {
            auto* sc = static_cast<const SphereCollider*>(this);
            float r = std::fabs(sc->radius()) * max3(s);
            from_box(sc->center(), Vec3(r));
            break;
        }
        case Kind::Capsule: {
            auto* cc = static_cast<const CapsuleCollider*>(this);
            int ax = cc->direction();
            Vec3 other = s;
            // Zeroing the long axis keeps its scale out of the radius. For a Y capsule of radius
            // 0.5 and height 2 at scale (1, 3, 2), r is 1 and the half extents are (1, 3, 1).
            other[ax] = 0.0f;
            float r = std::fabs(cc->radius()) * max3(other);
            Vec3 half(r);
            half[ax] = std::max(r, std::fabs(cc->height()) * s[ax] * 0.5f);
            from_box(cc->center(), half);
            break;
        }
        case Kind::Mesh: {
            auto* mc = static_cast<const MeshCollider*>(this);
            // Without this the inverted start values below would be returned as the bounds.
            if (mc->vertices().empty()) {
                b.min = b.max = pos;
                break;
            }
            Mat4 m = transform()->local_to_world();
            b.min = Vec3(1e30f);
            b.max = Vec3(-1e30f);
            for (const Vec3& p : mc->vertices()) {
                Vec3 w = Vec3(m * Vec4(p, 1.0f));
                b.min = glm::min(b.min, w);
                b.max = glm::max(b.max, w);
            }
            break;
        }
    }
    return b;
}

Vec3 Collider::closest_point(Vec3 p) const {
    if (!transform()) return p;
    Vec3 pos = transform()->position();
    Quat rot = transform()->rotation();
    Vec3 ls = transform()->lossy_scale();
    Vec3 s = max_abs(ls);
    switch (kind_) {
        case Kind::Box: {
            auto* bc = static_cast<const BoxCollider*>(this);
            Vec3 c = pos + rot * (bc->center() * ls);
            Vec3 half = glm::abs(bc->size()) * s * 0.5f;
            // Undoing the rotation makes the box axis-aligned, so a per-component clamp finds the
            // closest point; an inside point comes through unclamped.
            Vec3 local = glm::inverse(rot) * (p - c);
            return c + rot * glm::clamp(local, -half, half);
        }
        case Kind::Sphere: {
            auto* sc = static_cast<const SphereCollider*>(this);
            Vec3 c = pos + rot * (sc->center() * ls);
            float r = std::fabs(sc->radius()) * max3(s);
            Vec3 d = p - c;
            float l = glm::length(d);
            // Returning early for inside points also avoids dividing by zero when p is exactly at
            // the centre.
            return l <= r ? p : c + d / l * r;
        }
        case Kind::Capsule: {
            auto* cc = static_cast<const CapsuleCollider*>(this);
            int ax = cc->direction();
            Vec3 c = pos + rot * (cc->center() * ls);
            Vec3 other = s;
            other[ax] = 0.0f;
            float r = std::fabs(cc->radius()) * max3(other);
            float half = std::max(0.0f, std::fabs(cc->height()) * s[ax] * 0.5f - r);
            Vec3 axis(0.0f);
            axis[ax] = 1.0f;
            axis = rot * axis;
            // Projects p onto the capsule's middle segment, then treats the nearest segment point
            // as a sphere centre. With radius 0.5 and height 2, a point 3 up the axis gives t =
            // 0.5 and a result 1 from the centre.
            float t = math::clamp(glm::dot(p - c, axis), -half, half);
            Vec3 q = c + axis * t;
            Vec3 d = p - q;
            float l = glm::length(d);
            return l <= r ? p : q + d / l * r;
        }
        case Kind::Mesh: {
            // A mesh answers from its world bounds, not from its triangles.
            Bounds b = bounds();
            return glm::clamp(p, b.min, b.max);
        }
    }
    return p;
}

// ---------------------------------------------------------------- shapes

void BoxCollider::set_center(Vec3 c) {
    // Setting an equal value returns early, so the physics system isn't told of a change that
    // didn't happen. The other setters that compare first do the same.
    if (center_ == c) return;
    center_ = c;
    shape_changed();
}
void BoxCollider::set_size(Vec3 s) {
    if (size_ == s) return;
    size_ = s;
    shape_changed();
}
void BoxCollider::local_triangles(std::vector<Vec3>& v, std::vector<int>& t) const {
    Vec3 h = size_ * 0.5f;
    // Bits 0, 1 and 2 of the corner number choose +x, +y and +z, so corner 5 is (+x, -y, +z). The
    // face table depends on this numbering.
    int base = static_cast<int>(v.size());
    for (int i = 0; i < 8; ++i)
        v.push_back(center_ + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
    // Each face wound so that cross(b - a, c - a) points out of the box.
    static const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (auto& f : faces) {
        int a = base + f[0], b = base + f[1], c = base + f[2], d = base + f[3];
        Vec3 n = glm::cross(v[b] - v[a], v[c] - v[a]);
        // Corners a and c are diagonal, so their midpoint is the face centre, and `out` points
        // from the box centre through it. The test fires when an odd number of size components is
        // negative; swapping b and d then reverses the quad.
        Vec3 out = (v[a] + v[c]) * 0.5f - center_;
        if (glm::dot(n, out) < 0) {
            std::swap(b, d);
        }
        t.insert(t.end(), {a, b, c, a, c, d});
    }
}

void SphereCollider::set_center(Vec3 c) {
    if (center_ == c) return;
    center_ = c;
    shape_changed();
}
void SphereCollider::set_radius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shape_changed();
}
void SphereCollider::local_triangles(std::vector<Vec3>& v, std::vector<int>& t) const {
    round_triangles(center_, radius_, 0.0f, CapsuleCollider::Y, v, t);
}

void CapsuleCollider::set_center(Vec3 c) {
    if (center_ == c) return;
    center_ = c;
    shape_changed();
}
void CapsuleCollider::set_radius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shape_changed();
}
void CapsuleCollider::set_height(float h) {
    if (height_ == h) return;
    height_ = h;
    shape_changed();
}
void CapsuleCollider::set_direction(int axis) {
    // Compares against the clamped axis, so passing 7 to a capsule already on Z changes nothing.
    if (direction_ == std::clamp(axis, 0, 2)) return;
    direction_ = std::clamp(axis, 0, 2);
    shape_changed();
}
void CapsuleCollider::local_triangles(std::vector<Vec3>& v, std::vector<int>& t) const {
    // A height below twice the radius leaves no straight part, and the result is a sphere.
    round_triangles(center_, radius_, std::max(0.0f, height_ * 0.5f - radius_), direction_, v, t);
}

void MeshCollider::set_mesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // Drops an incomplete last triangle: 7 indices become 6. Index range is checked in
    // has_valid_size(), not here.
    indices_.resize(indices_.size() / 3 * 3);
    shape_changed();
}
bool MeshCollider::has_valid_size() const {
    if (indices_.empty() || vertices_.empty()) return false;
    // Scans the whole index list on each call. append_world_triangles() relies on it before using
    // the indices to look up vertices.
    for (int i : indices_)
        if (i < 0 || i >= static_cast<int>(vertices_.size())) return false;
    return true;
}
void MeshCollider::local_triangles(std::vector<Vec3>& v, std::vector<int>& t) const {
    int base = static_cast<int>(v.size());
    v.insert(v.end(), vertices_.begin(), vertices_.end());
    for (int i : indices_) t.push_back(base + i);
}

}  // namespace engine
