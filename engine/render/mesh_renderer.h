#pragma once
// Draws a mesh with a material at its object's transform, on its object's layer.

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class RenderSystem;

class MeshRenderer : public Behaviour {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshRef m, MaterialRef mat) : mesh(std::move(m)), shared_material_(std::move(mat)) {}

    MeshRef mesh;

    /// The material other renderers may share (changing it changes all of them).
    const MaterialRef& shared_material() const { return shared_material_; }
    void set_shared_material(MaterialRef m) {
        shared_material_ = std::move(m);
        owns_material_ = false;
    }
    /// This renderer's own copy, made from the shared one on first use; changes to it
    /// (a dissolve, a paint) touch only this renderer. Still batches with the others.
    Material& material();
    /// Same as set_shared_material, for code that assigns "the material".
    void set_material(MaterialRef m) { set_shared_material(std::move(m)); }

    void awake() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    MaterialRef shared_material_;
    bool owns_material_ = false;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;
};

/// The one directional light; it shines along its transform's forward axis.
class Light : public Behaviour {
public:
    Vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 1.0f;

    void awake() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;
};

/// A strip of points drawn as a flat band facing the camera (tracers, laser sights).
/// Points are in world space unless use_world_space is false (then in the object's space).
class LineRenderer : public Behaviour {
public:
    std::vector<Vec3> points;
    float width = 0.02f;  // metres
    Vec4 color{1.0f, 0.9f, 0.5f, 1.0f};
    bool use_world_space = true;

    void set_position_count(int n) { points.resize(n > 0 ? static_cast<std::size_t>(n) : 0u); }
    int position_count() const { return static_cast<int>(points.size()); }
    void set_position(int i, Vec3 p) {
        if (i >= 0 && i < position_count()) points[static_cast<std::size_t>(i)] = p;
    }

    void awake() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
