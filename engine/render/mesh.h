#pragma once
// Triangle meshes in memory, and the procedural primitives every level is built from.
// Units are metres; primitives are centred on the origin and one unit across
// (the capsule is two tall, the plane ten across, as level builders expect).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

/// Up to four bones moving a vertex (indices into the renderer's bone list); weights sum to 1.
struct SkinWeights {
    std::uint16_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
};

enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Quad };

class Mesh {
public:
    Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);

    /// One shared mesh per primitive type for the whole process (so renderers batch).
    static std::shared_ptr<Mesh> primitive(PrimitiveType t);
    static std::shared_ptr<Mesh> make_box(Vec3 size = Vec3(1.0f));
    static std::shared_ptr<Mesh> make_sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    /// Along Y: total height includes the two half-sphere caps.
    static std::shared_ptr<Mesh> make_capsule(float radius = 0.5f, float height = 2.0f, int segments = 20);
    static std::shared_ptr<Mesh> make_cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    /// Flat on XZ facing +Y.
    static std::shared_ptr<Mesh> make_plane(float size = 10.0f, int cells = 10);
    /// Flat on XY facing -Z (towards a camera looking down +Z).
    static std::shared_ptr<Mesh> make_quad(float size = 1.0f);

    /// A coarser stand-in drawn beyond RenderSettings::lod_distance or when the mesh covers
    /// few pixels (null: none); it may have a coarser one of its own.
    std::shared_ptr<Mesh> lod;
    /// `lod` is also drawn when the object's bounding sphere is fewer than this many pixels
    /// across its radius (0: only by distance).
    float lod_pixels = 0.0f;
    /// Gives a mesh of at least `min_triangles` a chain of simplified stand-ins (about a
    /// third, then a tenth of its triangles; same vertices and bone weights, so a skinned
    /// one poses the same). Returns how many levels were added.
    int build_lods(std::size_t min_triangles = 1000);

    const std::string& name() const { return name_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    void set_data(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices);
    /// Bone weights, one per vertex (empty for a rigid mesh). Set before the first draw.
    const std::vector<SkinWeights>& skin() const { return skin_; }
    void set_skin(std::vector<SkinWeights> skin);
    bool skinned() const { return !skin_.empty(); }
    /// Local bounds, for culling.
    Vec3 bounds_min() const { return min_; }
    Vec3 bounds_max() const { return max_; }

    /// Unique per process; the GPU cache keys on it.
    std::uint64_t id() const { return id_; }
    /// Bumped by set_data.
    std::uint64_t version() const { return version_; }

private:
    void compute_bounds();
    std::string name_;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<SkinWeights> skin_;
    Vec3 min_{0.0f}, max_{0.0f};
    std::uint64_t id_;
    std::uint64_t version_ = 1;
};

using MeshRef = std::shared_ptr<Mesh>;

}  // namespace engine
