/*
 * Composes world position, rotation and scale by walking the parent chain, and converts world
 * values back to local ones when they are set. Only local values are stored, so moving a parent
 * needs no update of its children. Pose setters raise, through touch(), the counter that version()
 * sums over the chain. set_parent rewires the hierarchy, keeps scenes and versions consistent,
 * then lets the world run the activation callbacks.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

void Transform::set_local_position(Vec3 p) {
    local_position_ = p;
    touch();
}
void Transform::set_local_rotation(Quat q) {
    // Kept at unit length, so that composing and inverting rotations adds no scaling.
    local_rotation_ = glm::normalize(q);
    touch();
}
void Transform::set_local_scale(Vec3 s) {
    local_scale_ = s;
    touch();
}

Mat4 Transform::local_to_world() const {
    // Applied right to left: scale, then rotation, then translation, then the parent's matrix;
    // transform_point follows the same order.
    Mat4 m = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
             glm::scale(Mat4(1.0f), local_scale_);
    return parent_ ? parent_->local_to_world() * m : m;
}

Vec3 Transform::position() const {
    if (!parent_) return local_position_;
    return parent_->transform_point(local_position_);
}

Quat Transform::rotation() const {
    if (!parent_) return local_rotation_;
    return glm::normalize(parent_->rotation() * local_rotation_);
}

// A product per axis; shear from a turned, unevenly scaled parent is not represented.
Vec3 Transform::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_; }

void Transform::set_position(Vec3 p) {
    local_position_ = parent_ ? parent_->inverse_transform_point(p) : p;
    touch();
}

void Transform::set_rotation(Quat q) {
    local_rotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    touch();
}

void Transform::set_position_and_rotation(Vec3 p, Quat q) {
    set_position(p);
    set_rotation(q);
}

void Transform::translate(Vec3 d, bool world_space) {
    // A local move is turned but not scaled, so d is a distance in world units either way.
    set_position(position() + (world_space ? d : rotation() * d));
}

// World rotations multiply from the left, local ones from the right.
void Transform::rotate(Vec3 e, bool world_space) {
    Quat q = math::euler(e);
    if (world_space)
        set_rotation(q * rotation());
    else
        set_local_rotation(local_rotation_ * q);
}

void Transform::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    Quat q = math::angle_axis(degrees, axis);
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

void Transform::look_at(Vec3 target, Vec3 world_up) {
    Vec3 d = target - position();
    // Closer than about 1e-6 there is no usable direction, so the rotation stays.
    if (math::sqr_length(d) < 1e-12f) return;
    set_rotation(math::look_rotation(d, world_up));
}

Vec3 Transform::transform_point(Vec3 p) const {
    Vec3 w = local_position_ + local_rotation_ * (local_scale_ * p);
    return parent_ ? parent_->transform_point(w) : w;
}

Vec3 Transform::inverse_transform_point(Vec3 w) const {
    Vec3 p = parent_ ? parent_->inverse_transform_point(w) : w;
    // Undoes transform_point in reverse order: parent, position, rotation, scale. Without a parent
    // or rotation, position 2 and scale 4 turn world 10 into (10 - 2) / 4 = 2. An axis scaled to
    // zero cannot be inverted and gives 0.
    p = glm::inverse(local_rotation_) * (p - local_position_);
    auto safe_div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return Vec3(safe_div(p.x, local_scale_.x), safe_div(p.y, local_scale_.y), safe_div(p.z, local_scale_.z));
}

Vec3 Transform::transform_direction(Vec3 d) const { return rotation() * d; }
Vec3 Transform::inverse_transform_direction(Vec3 d) const { return glm::inverse(rotation()) * d; }

void Transform::set_parent(Transform* parent, bool world_stays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->is_child_of(this))) {
        ENGINE_CHECK(false, "set_parent would make a cycle: " << name());
        return;
    }
    GameObject* go = game_object();
    // Activity and world pose are read before the links change, since both depend on the old
    // parent chain.
    bool was_active = go->active_in_hierarchy();
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossy_scale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_->touch();
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        // A child lives in its parent's scene.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->game_object()->scene_ = parent_->game_object()->scene_;
            for (auto c : t->children_) stack.push_back(c);
        }
    }
    // version() is a sum, so without the jump a child at 5 moved from a parent at 7 to another at
    // 7 would read 12 both times. The large step makes such a match unlikely.
    own_version_ += 1000003;  // the ancestor chain changed
    if (world_stays) {
        set_position(wp);
        set_rotation(wr);
        // The scale is found by dividing by the new parent's: world scale 2 under a parent at 4
        // gives local 0.5.
        Vec3 ps = parent_ ? parent_->lossy_scale() : Vec3(1.0f);
        auto safe_div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
        local_scale_ = Vec3(safe_div(ws.x, ps.x), safe_div(ws.y, ps.y), safe_div(ws.z, ps.z));
    }
    // Last, so callbacks see the finished links and pose.
    World::current().on_active_changed(go, was_active);
}

Transform* Transform::child(int i) const {
    if (i < 0 || i >= child_count()) {
        ENGINE_CHECK(false, "child index " << i << " out of range on " << name());
        return nullptr;
    }
    return children_[static_cast<std::size_t>(i)];
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto c : cur->children_) {
            if (c->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    // An empty path finds nothing rather than this transform. On the way down the first child of a
    // matching name is followed, without trying its namesakes.
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::is_child_of(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == t) return true;
    return false;
}

int Transform::sibling_index() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::set_sibling_index(int i) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after removal, so with three siblings the range is 0 to 2, and a larger index means
    // the end.
    i = std::clamp(i, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + i, this);
}

std::uint64_t Transform::version() const {
    std::uint64_t v = 0;
    for (const Transform* p = this; p; p = p->parent_) v += p->own_version_;
    return v;
}

}  // namespace engine
