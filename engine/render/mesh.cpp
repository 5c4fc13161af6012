/*
 * Builds the engine's basic shapes, keeps bounds and version numbers for mesh data, and derives
 * coarser levels of detail. The shape builders append vertices and indices in whatever winding is
 * convenient, then pass through finish, which turns the triangles to match their normals before
 * the Mesh is made. Levels form a linked chain: each mesh points to the next coarser one and holds
 * the pixel size at which that one takes over. Shared primitives are built on first request and
 * kept.
 */
#include "engine/render/mesh.h"

#include <meshoptimizer.h>

#include <atomic>
#include <cmath>

namespace engine {

namespace {
// Atomic, so meshes constructed on different threads still get distinct ids.
std::atomic<std::uint64_t> g_next_id{1};

// Triangles face the viewer when counter-clockwise on screen. In our left-handed space
// that means cross(b - a, c - a) points into the surface; builders may wind either way
// and this puts every triangle right, judged by its vertex normals.
void fix_winding(const std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
    // Stops before an incomplete triangle at the end of the list.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vertex& a = v[idx[i]];
        const Vertex& b = v[idx[i + 1]];
        const Vertex& c = v[idx[i + 2]];
        Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        Vec3 avg = a.normal + b.normal + c.normal;
        // For make_quad's first triangle the cross product points to +Z and the normals to -Z, so
        // the dot product is negative and the order stays. A collapsed triangle, as at a sphere's
        // pole, gives about zero either way, and its order does not matter.
        if (glm::dot(n, avg) > 0.0f) std::swap(idx[i + 1], idx[i + 2]);
    }
}

// The constructor and set_data leave winding as given, so a new builder has to end here or wind
// its own triangles correctly.
MeshRef finish(std::string name, std::vector<Vertex> v, std::vector<std::uint32_t> i) {
    fix_winding(v, i);
    return std::make_shared<Mesh>(std::move(name), std::move(v), std::move(i));
}

// A latitude/longitude ring strip; y of each ring and its radius come from `ring`.
template <class F>
void lathe(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx, int segments, int rings, F ring) {
    // Indices are offset by what is already in v, which lets several strips and discs share one
    // mesh. Both segments and rings must be at least 1, since they are divisors below.
    std::uint32_t base = static_cast<std::uint32_t>(v.size());
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        float y, radius, ny, nr;
        ring(t, y, radius, ny, nr);
        // The last column repeats the first position with u = 1 instead of 0; without it the
        // texture would run backwards across the final segment.
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
            float ca = std::cos(a), sa = std::sin(a);
            // The tiny offset keeps normalize away from a zero-length vector should ring return a
            // zero normal.
            v.push_back({Vec3(ca * radius, y, sa * radius), glm::normalize(Vec3(ca * nr, ny, sa * nr) + Vec3(1e-6f)),
                         Vec2(static_cast<float>(s) / static_cast<float>(segments), t)});
        }
    }
    std::uint32_t row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 6 segments a row has 7 vertices, so from base 0 ring 1, segment 2 gives a = 9
            // and b = 16, hence triangles 9,16,10 and 10,16,17.
            std::uint32_t a = base + static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            std::uint32_t b = a + row;
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

// Adds its own rim vertices because their normals point along Y; sharing the side's would smooth
// away the hard edge. Both caps use one fan order, and fix_winding flips the one facing down.
void disc(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx, int segments, float y, float radius, float ny) {
    std::uint32_t centre = static_cast<std::uint32_t>(v.size());
    v.push_back({Vec3(0, y, 0), Vec3(0, ny, 0), Vec2(0.5f)});
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        v.push_back({Vec3(std::cos(a) * radius, y, std::sin(a) * radius), Vec3(0, ny, 0),
                     Vec2(0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a))});
    }
    for (int s = 0; s < segments; ++s)
        idx.insert(idx.end(), {centre, centre + 1 + static_cast<std::uint32_t>(s), centre + 2 + static_cast<std::uint32_t>(s)});
}
}  // namespace

Mesh::Mesh(std::string name, std::vector<Vertex> vertices, std::vector<std::uint32_t> indices)
    : name_(std::move(name)), vertices_(std::move(vertices)), indices_(std::move(indices)), id_(g_next_id++) {
    compute_bounds();
}

// The id stays and the version rises, which marks this as new data for the same mesh. Skin and
// levels are left alone, so a changed vertex count needs a new set_skin call, and existing levels
// keep the earlier shape.
void Mesh::set_data(std::vector<Vertex> vertices, std::vector<std::uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    compute_bounds();
    ++version_;
}

void Mesh::set_skin(std::vector<SkinWeights> skin) {
    skin_ = std::move(skin);
    // Holds one entry per vertex, dropping extras and filling gaps with default weights, so the
    // vertices must be in place first. An empty list means no skin.
    if (!skin_.empty()) skin_.resize(vertices_.size());
    ++version_;
}

// Returns how many levels were added. A mesh that already has a level is left untouched, so a
// second call does nothing.
int Mesh::build_lods(std::size_t min_triangles) {
    if (lod || indices_.size() / 3 < min_triangles || vertices_.empty()) return 0;
    // Pixel radii below which each coarser level takes over (a zombie is ~40 px at 25 m).
    const float below[2] = {20.0f, 7.0f};
    const float ratios[2] = {0.34f, 0.11f};
    Mesh* tail = this;
    int added = 0;
    // Both levels are simplified from the full mesh, not from each other, but each must shrink to
    // 80% or less of the one before: after 9000 indices, 7200 is kept and 7300 ends the loop. If
    // the first level fails, the second is not tried.
    for (int level = 0; level < 2; ++level) {
        // Truncates to whole triangles before multiplying by 3: 3000 triangles give targets of
        // 3060 and 990 indices. The error limits below can stop the simplifier short of them.
        const std::size_t target = static_cast<std::size_t>(static_cast<float>(indices_.size() / 3) * ratios[level]) * 3;
        // The simplifier needs room for the full index count, not just the target.
        std::vector<std::uint32_t> out(indices_.size());
        const float* pos = &vertices_[0].position.x;
        // The first level keeps seams (split UVs) and open borders; the far one, a few
        // pixels tall (shadow casters, map views), only needs a blob of the right size and
        // welds across them.
        const std::size_t n =
            level == 0 ? meshopt_simplify(out.data(), indices_.data(), indices_.size(), pos, vertices_.size(),
                                          sizeof(Vertex), target, 0.05f, meshopt_SimplifyLockBorder, nullptr)
                       : meshopt_simplifySloppy(out.data(), indices_.data(), indices_.size(), pos, vertices_.size(),
                                                sizeof(Vertex), target, 0.3f, nullptr);
        // A level that barely simplifies is not worth a draw of its own.
        if (n == 0 || n * 10 > tail->indices_.size() * 8) break;
        out.resize(n);
        // Simplified indices still refer to the original vertices, so each level copies the whole
        // array; that also lets the skin carry over entry for entry.
        auto m = std::make_shared<Mesh>(name_ + "_lod" + std::to_string(added + 1), vertices_, std::move(out));
        m->min_ = min_;  // the same bounds: culling and LOD choice do not jump between levels
        m->max_ = max_;
        if (!skin_.empty()) m->set_skin(skin_);
        tail->lod = m;
        // The threshold sits on the finer mesh: the full one holds 20 and the first level 7.
        tail->lod_pixels = below[added];
        tail = m.get();
        ++added;
    }
    return added;
}

void Mesh::compute_bounds() {
    if (vertices_.empty()) {
        min_ = max_ = Vec3(0.0f);
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box of a mesh that
    // lies elsewhere.
    min_ = max_ = vertices_[0].position;
    for (auto& v : vertices_) {
        min_ = glm::min(min_, v.position);
        max_ = glm::max(max_, v.position);
    }
}

// Callers asking for the same shape share one mesh, so changing it changes it for all of them.
// Enum values index the array directly and must stay within its six slots.
MeshRef Mesh::primitive(PrimitiveType t) {
    static MeshRef cache[6];
    auto& slot = cache[static_cast<int>(t)];
    if (slot) return slot;
    switch (t) {
        case PrimitiveType::Box: slot = make_box(); break;
        case PrimitiveType::Sphere:
            // Facets stay under a couple of pixels: coarser spheres only for small ones (eyes).
            slot = make_sphere();
            slot->lod = make_sphere(0.5f, 10, 6);
            slot->lod_pixels = 6.0f;
            slot->lod->lod = make_sphere(0.5f, 6, 4);
            slot->lod->lod_pixels = 2.5f;
            break;
        case PrimitiveType::Capsule:
            slot = make_capsule();
            slot->lod = make_capsule(0.5f, 2.0f, 8);
            slot->lod_pixels = 6.0f;
            break;
        case PrimitiveType::Cylinder:
            slot = make_cylinder();
            slot->lod = make_cylinder(0.5f, 2.0f, 10);
            slot->lod_pixels = 6.0f;
            break;
        case PrimitiveType::Plane: slot = make_plane(); break;
        case PrimitiveType::Quad: slot = make_quad(); break;
    }
    return slot;
}

MeshRef Mesh::make_box(Vec3 size) {
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    Vec3 h = size * 0.5f;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // Picks an axis that is not parallel to the normal, as the cross product below would
        // otherwise be zero.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 w = glm::cross(n, u);
        std::uint32_t b = static_cast<std::uint32_t>(v.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // Scaling by h per component shapes the unit cube: size (2,4,6) puts the first +X corner
        // (1,-1,-1) at (1,-2,-3). Faces do not share vertices, which keeps their normals flat.
        for (auto& c : corners)
            v.push_back({(n + u * c[0] + w * c[1]) * h, n, Vec2((c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f)});
        // cross(u, w) equals n, so for a positive size these start out facing inward and finish
        // swaps each one.
        idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return finish("Box", std::move(v), std::move(idx));
}

MeshRef Mesh::make_sphere(float radius, int segments, int rings) {
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    lathe(v, idx, segments, rings, [&](float t, float& y, float& r, float& ny, float& nr) {
        float phi = math::kPi * t;  // 0 at the bottom pole
        ny = -std::cos(phi);
        nr = std::sin(phi);
        y = ny * radius;
        r = nr * radius;
    });
    return finish("Sphere", std::move(v), std::move(idx));
}

MeshRef Mesh::make_capsule(float radius, float height, int segments) {
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    // Half the straight section, as height counts the caps: radius 0.5 and height 2 give 0.5, with
    // tips at -1 and 1. A height below twice the radius clamps to 0 and leaves a sphere of the
    // full radius.
    float half = std::max(0.0f, height * 0.5f - radius);
    int cap_rings = std::max(4, segments / 2);
    lathe(v, idx, segments, cap_rings, [&](float t, float& y, float& r, float& ny, float& nr) {
        float phi = 0.5f * math::kPi * t;
        ny = -std::cos(phi);
        nr = std::sin(phi);
        y = -half + ny * radius;
        r = nr * radius;
    });
    lathe(v, idx, segments, 1, [&](float t, float& y, float& r, float& ny, float& nr) {
        ny = 0;
        nr = 1;
        y = -half + 2 * half * t;
        r = radius;
    });
    // Continues the angle from the equator to the top pole. At both joints the cap normals are
    // horizontal like the side's, so the shading shows no edge there.
    lathe(v, idx, segments, cap_rings, [&](float t, float& y, float& r, float& ny, float& nr) {
        float phi = 0.5f * math::kPi * (1.0f + t);
        ny = -std::cos(phi);
        nr = std::sin(phi);
        y = half + ny * radius;
        r = nr * radius;
    });
    return finish("Capsule", std::move(v), std::move(idx));
}

MeshRef Mesh::make_cylinder(float radius, float height, int segments) {
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    float half = height * 0.5f;
    lathe(v, idx, segments, 1, [&](float t, float& y, float& r, float& ny, float& nr) {
        ny = 0;
        nr = 1;
        y = -half + height * t;
        r = radius;
    });
    disc(v, idx, segments, half, radius, 1.0f);
    disc(v, idx, segments, -half, radius, -1.0f);
    return finish("Cylinder", std::move(v), std::move(idx));
}

MeshRef Mesh::make_plane(float size, int cells) {
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    // At least one cell, since the count is a divisor below.
    cells = std::max(1, cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float fx = static_cast<float>(x) / static_cast<float>(cells), fz = static_cast<float>(z) / static_cast<float>(cells);
            v.push_back({Vec3((fx - 0.5f) * size, 0, (fz - 0.5f) * size), Vec3(0, 1, 0), Vec2(fx, fz)});
        }
    std::uint32_t row = static_cast<std::uint32_t>(cells + 1);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Two cells a side make rows of 3, so the last cell has a = 4 and gives triangles
            // 4,5,7 and 5,8,7, already wound for the upward normal.
            std::uint32_t a = static_cast<std::uint32_t>(z) * row + static_cast<std::uint32_t>(x);
            idx.insert(idx.end(), {a, a + 1, a + row, a + 1, a + row + 1, a + row});
        }
    return finish("Plane", std::move(v), std::move(idx));
}

// Stands upright around the origin and faces -Z only.
MeshRef Mesh::make_quad(float size) {
    float h = size * 0.5f;
    std::vector<Vertex> v = {{Vec3(-h, -h, 0), Vec3(0, 0, -1), Vec2(0, 0)},
                             {Vec3(h, -h, 0), Vec3(0, 0, -1), Vec2(1, 0)},
                             {Vec3(h, h, 0), Vec3(0, 0, -1), Vec2(1, 1)},
                             {Vec3(-h, h, 0), Vec3(0, 0, -1), Vec2(0, 1)}};
    return finish("Quad", std::move(v), {0, 1, 2, 0, 2, 3});
}

}  // namespace engine
