/*
 * Turns the current transforms of the bones into skinning matrices in mesh space. bind() reads the
 * transform hierarchy to find which bones have a parent in the list, and an order that visits
 * parents first. compute_palette() walks that order, building a bone on its parent's finished
 * world matrix where it can, and calls bind() itself when the bone count has changed.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
Mat4 local_matrix(const Transform& t) {
    // T * R * S without the three full matrix products glm::translate/scale would do.
    Mat4 m = glm::mat4_cast(t.local_rotation());
    const Vec3 s = t.local_scale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(t.local_position(), 1.0f);
    return m;
}
}  // namespace

void SkinnedMeshRenderer::bind() {
    const std::size_t n = bones.size();
    parent_.assign(n, -1);
    std::vector<int> depth(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        Transform* b = bones[i].get();
        if (!b) continue;
        for (std::size_t j = 0; j < n; ++j)
            if (bones[j].get() == b->parent()) parent_[i] = static_cast<int>(j);
        // Counts all ancestors, bones or not, so a bone is always deeper than its parent and sorts
        // after it.
        for (Transform* p = b->parent(); p; p = p->parent()) ++depth[i];
    }
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<int>(i);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return depth[a] < depth[b]; });
    world_.assign(n, Mat4(1.0f));
    palette_.assign(n, Mat4(1.0f));
    bound_count_ = n;
}

const std::vector<Mat4>& SkinnedMeshRenderer::compute_palette() {
    if (bound_count_ != bones.size()) bind();
    const Mat4 self = transform()->local_to_world();
    const Mat4 to_mesh = glm::inverse(self);
    for (int i : order_) {
        const std::size_t k = static_cast<std::size_t>(i);
        const Mat4 ibm = k < inverse_bind.size() ? inverse_bind[k] : Mat4(1.0f);
        Transform* b = bones[k].get();
        if (!b) {
            // Cancels to the identity in the product below, so this bone's vertices stay where the
            // mesh has them.
            world_[k] = self * glm::inverse(ibm);
        } else if (parent_[k] >= 0 && bones[static_cast<std::size_t>(parent_[k])]) {
            world_[k] = world_[static_cast<std::size_t>(parent_[k])] * local_matrix(*b);
        } else {
            world_[k] = b->local_to_world();
        }
        palette_[k] = to_mesh * world_[k] * ibm;
    }
    return palette_;
}

}  // namespace engine
