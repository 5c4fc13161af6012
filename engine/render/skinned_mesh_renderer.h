#pragma once
// A mesh renderer whose vertices follow bones: each frame the renderer turns the bones'
// poses into one matrix per bone (the palette) and the vertex stage blends up to four of
// them per vertex. Bones are ordinary transforms (an animator poses them), so attached
// objects, colliders and scripts can follow them too.

#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    using MeshRenderer::MeshRenderer;

    /// The bones, in the order the mesh's joint indices use.
    std::vector<Ref<Transform>> bones;
    /// Mesh space to each bone's space in the bind pose, one per bone.
    std::vector<Mat4> inverse_bind;

    /// Mesh-space bone matrices for the current pose: inverse(this object's world) x
    /// bone world x inverse bind. A destroyed bone keeps the bind pose. Allocates only
    /// on the first call (or after `bones` changed size).
    const std::vector<Mat4>& compute_palette();
    const std::vector<Mat4>& palette() const { return palette_; }

private:
    void bind();
    std::vector<int> order_;   // parents before children
    std::vector<int> parent_;  // index of the parent bone, -1 when the parent is not a bone
    std::vector<Mat4> world_;
    std::vector<Mat4> palette_;
    std::size_t bound_count_ = static_cast<std::size_t>(-1);
};

}  // namespace engine
