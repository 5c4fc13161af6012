// zombiegen: models every zombie kind of data/zombies.json as a skinned, painted glTF
// binary with its clips, deterministic from a seed.
//
//   zombiegen OUT_DIR SEED [KINDS_JSON]
//
// Bodies are tubes and ellipsoids around a bone chain (one atlas cell of the texture
// per body part), skinned by where along the chain a vertex sits; textures are painted
// from noise per cell: skin, clothing with torn edges, metal, wounds and blood. Clips are
// keyed from gait functions at 24 keys a second-long cycle; the game retimes them to the
// clip lengths of the kinds table. Humanoids are modelled 1.8 m tall, dogs and bats at
// height 1; the game scales each to its kind's height.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/model_writer.h"
#include "engine/math/math.h"
#include "tools/noise.h"

using engine::Quat;
using engine::SkinWeights;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::Vertex;
namespace out = engine::gltf_out;

namespace {

constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------- noise
using tools::noise::fbm;
using tools::noise::hash;
using tools::noise::hash01;
using tools::noise::value_noise;

// The state is replaced by a hash of itself, so the starting value fixes the whole sequence. The
// low 24 bits fit a float exactly, and dividing by 2^24 - 1 means both 0 and 1 can come out.
struct Rng {
    std::uint32_t s;
    float next() {
        s = hash(s + 0x9e3779b9u);
        return static_cast<float>(s & 0xffffff) / 16777215.0f;
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

// ---------------------------------------------------------------- kinds
enum class Body { Humanoid, Dog, Bat };
// What a pixel is made of. zone_colour gives its base colour; the switch in paint gives its
// pattern, height, roughness and metalness.
enum class Zone { Skin, ClothA, ClothB, Metal, Hat, Fur, Membrane, Belt };

// The defaults describe a plain humanoid, and style_for changes what sets a kind apart. build then
// overwrites skin and blow_at with the values it is given, so the ones set here do not reach a
// model.
struct Style {
    Body body = Body::Humanoid;
    Vec3 skin{0.45f, 0.52f, 0.38f};
    Vec3 cloth_a{0.3f, 0.25f, 0.2f}, cloth_b{0.2f, 0.2f, 0.22f};
    float limb = 1.0f;     // limb thickness
    float torso = 1.0f;    // torso width
    // Any value above 0 also turns on the blistered skin in paint, besides deepening and bulging
    // the torso.
    float belly = 0.0f;    // bulge of the torso
    // Above 1.2 the neck also bulges in the middle and may carry wounds.
    float neck = 1.0f;     // neck thickness (the venom's throat)
    // The chest adds 0.4 of this and the head takes back 0.8, so the face stays up: a hunch of 20
    // gives 20 + 8 - 16 = 12 degrees at the head.
    float hunch = 12.0f;   // degrees the spine leans forward at rest
    float blow_at = 0.55f; // share of an attack clip where the blow lands
    // Clothing: which parts wear cloth and where a sleeve or trouser leg ends (share of
    // the part, from its top); torn edges are painted noisy.
    float sleeve = 1.0f;   // upper arm covered to ... ; > 1 carries on down the forearm
    float trousers = 2.0f; // legs covered to ... (2 = to the ankle)
    float holes = 0.0f;    // torn shirt: share of the torso's cloth eaten away
    // Hood, hat, belt, coat and plates add shapes in humanoid(). Overalls add none: they put
    // cloth_a on the legs too, and cloth_b on short sleeves.
    bool hood = false, hard_hat = false, tool_belt = false, coat = false, plates = false, overalls = false;
};

// The silhouettes of each kind (colours of skin come from the kinds table).
Style style_for(const std::string& name, Body body) {
    // Names are matched before the body, and a name that matches nothing keeps the defaults, so a
    // new kind in the table still builds without an entry here.
    Style s;
    s.body = body;
    if (name == "homeless") {
        s.cloth_a = Vec3(0.32f, 0.26f, 0.18f);  // brown coat
        s.cloth_b = Vec3(0.22f, 0.22f, 0.25f);  // grey trousers
        s.hood = s.coat = true;
        // The upper arm takes the first 1.0 and the forearm the remaining 0.7.
        s.sleeve = 1.7f;
        s.hunch = 20.0f;
    } else if (name == "mech") {
        s.cloth_a = Vec3(0.16f, 0.27f, 0.45f);  // blue overalls
        s.cloth_b = Vec3(0.55f, 0.5f, 0.42f);   // shirt
        s.overalls = s.hard_hat = s.tool_belt = true;
        // Below 0.7 together with overalls, the sleeve is painted in cloth_b, the shirt; from 0.7
        // up it would take the colour of the overalls.
        s.sleeve = 0.6f;
        s.torso = 1.1f;
        s.limb = 1.1f;
    } else if (name == "runner") {
        s.cloth_a = Vec3(0.55f, 0.53f, 0.5f);   // torn white shirt
        s.cloth_b = Vec3(0.12f, 0.14f, 0.22f);  // dark shorts
        s.limb = 0.8f;
        s.torso = 0.85f;
        s.sleeve = 0.35f;
        // Below 1, so the cloth ends on the upper leg and the lower leg gets a cover of 0.
        s.trousers = 0.9f;
        s.holes = 0.35f;
        s.hunch = 8.0f;
    } else if (name == "venom") {
        s.cloth_a = Vec3(0.3f, 0.32f, 0.2f);
        s.cloth_b = Vec3(0.25f, 0.22f, 0.18f);
        s.belly = 0.5f;
        s.torso = 1.25f;
        s.neck = 1.9f;
        // With no sleeves, overalls, coat or plates, the torso's cover drops to 0.55 in
        // humanoid(), which leaves the lower body bare.
        s.sleeve = 0.0f;
        s.trousers = 1.4f;
        s.holes = 0.55f;
        s.hunch = 6.0f;
    } else if (name == "boss") {
        s.cloth_a = Vec3(0.2f, 0.23f, 0.16f);   // uniform
        s.cloth_b = Vec3(0.16f, 0.17f, 0.13f);
        s.plates = true;
        s.limb = 1.3f;
        s.torso = 1.2f;
        s.sleeve = 1.8f;
        s.hunch = 10.0f;
    } else if (body == Body::Dog) {
        // Fur has no colour field of its own; zone_colour reads cloth_a for it. A bat that matches
        // no name above therefore gets the default cloth_a.
        s.cloth_a = Vec3(0.42f, 0.33f, 0.25f);  // fur
    }
    return s;
}

// ---------------------------------------------------------------- geometry
struct Bone {
    std::string name;
    // Index into Builder::bones, -1 for the root. A parent has a lower index than its children,
    // because add_bone looks it up among the bones already there.
    int parent;
    Vec3 head;  // joint position in the bind pose, model space
};

// The painting recipe for one atlas cell. Shapes carry it to Builder::cell, which stores it, and
// paint reads it back by cell index; it has no effect on the geometry.
struct Part {
    Zone zone = Zone::Skin;
    // Guards bites and the blood running from them. The loose splatter at the end of the pixel
    // loop ignores it.
    bool wounds = true;
    // Cloth over skin: the part wears `cloth` from its top down to `cover` (share of the part).
    Zone cloth = Zone::Skin;
    // At 0 the part is bare, whatever `cloth` says.
    float cover = 0.0f;
    float holes = 0.0f;
    // V follows a tube from its first end to its second. Tubes built upwards, such as the torso
    // and the neck, need -1 so that cloth starts at their upper end and blood runs the right way.
    int down = 1;  // +1: the cell's V runs down the body
    std::string key;  // parts with the same key share one cell (left and right limbs)
};

// A cell is 128 pixels wide and there are 16 of them, which caps the number of differently painted
// parts of a body.
constexpr int kTex = 512, kGrid = 4, kCell = kTex / kGrid;
// Three pixels as a share of the cell. UVs stay this far from its border, so texture filtering
// does not pick up the colours of the neighbouring part.
constexpr float kMargin = 3.0f / kCell;

// Collects one body. Bones come first, since the shapes refer to them by index; each shape then
// appends to verts, skin and idx, and fix_winding runs once after the last shape. verts and skin
// grow together, so entry i of both belongs to the same vertex.
struct Builder {
    std::vector<Bone> bones;
    std::vector<Vertex> verts;
    std::vector<SkinWeights> skin;
    std::vector<std::uint32_t> idx;
    std::vector<Part> cells;  // by cell index

    // An unknown name ends the program. Clips are resolved through this too, so a pose that names
    // a bone the body lacks stops the run before its file is written.
    int bone(const std::string& name) const {
        for (std::size_t i = 0; i < bones.size(); ++i)
            if (bones[i].name == name) return static_cast<int>(i);
        std::fprintf(stderr, "zombiegen: no bone %s\n", name.c_str());
        std::exit(1);
    }
    // Parents must be added before their children. The root has to be the first bone, because
    // add_clips writes the root movement to bone 0.
    int add_bone(const std::string& name, const std::string& parent, Vec3 head) {
        bones.push_back({name, parent.empty() ? -1 : bone(parent), head});
        return static_cast<int>(bones.size() - 1);
    }
    // The first part stored under a key decides the painting; later parts with that key only reuse
    // its cell, even if their other fields differ. A part without a key takes a new cell at each
    // call, so one Part used for two shapes fills two cells.
    int cell(const Part& p) {
        if (!p.key.empty())
            for (std::size_t i = 0; i < cells.size(); ++i)
                if (cells[i].key == p.key) return static_cast<int>(i);
        cells.push_back(p);
        // A humanoid with every clothing option switched on would use 15 of the 16 cells, so there
        // is room for one more part.
        if (cells.size() > static_cast<std::size_t>(kGrid * kGrid)) {
            std::fprintf(stderr, "zombiegen: more parts than atlas cells\n");
            std::exit(1);
        }
        return static_cast<int>(cells.size() - 1);
    }
    // Cells are numbered row by row. Cell 5 is column 1, row 1, and u = 0 lands on pixel 128 + 3 =
    // 131. V is flipped because paint fills the image from its top row, while the texture
    // coordinates produced here grow upwards.
    static Vec2 atlas(int c, float u, float v) {
        const float cx = static_cast<float>(c % kGrid), cy = static_cast<float>(c / kGrid);
        const float lu = kMargin + u * (1 - 2 * kMargin), lv = kMargin + v * (1 - 2 * kMargin);
        return Vec2((cx + lu) / kGrid, 1.0f - (cy + lv) / kGrid);
    }

    // Weights from stops along a part: (t, bone) pairs, blended linearly between them.
    static SkinWeights weights(float t, const std::vector<std::pair<float, int>>& stops) {
        // The stops must not be empty and must rise in t. For limb's stops (0, parent), (0.22, b),
        // (1, b), t = 0.11 gives each bone half and t = 0.5 gives b everything.
        SkinWeights w;
        w.joints[0] = static_cast<std::uint16_t>(stops.front().second);
        // Just the joint is set here; the weights are those SkinWeights starts with.
        if (t <= stops.front().first || stops.size() == 1) return w;
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            const auto [t0, b0] = stops[i];
            const auto [t1, b1] = stops[i + 1];
            // The last pair is not skipped, so a t beyond the final stop is clamped to it and
            // still gets a bone.
            if (t > t1 && i + 2 < stops.size()) continue;
            // The lower bound keeps two stops at the same t from dividing by zero.
            const float k = std::clamp((t - t0) / std::max(t1 - t0, 1e-4f), 0.0f, 1.0f);
            w.joints[0] = static_cast<std::uint16_t>(b0);
            w.joints[1] = static_cast<std::uint16_t>(b1);
            w.weights[0] = 1 - k;
            w.weights[1] = k;
            // A stretch between two stops of one bone needs a single influence, not the same joint
            // in two slots.
            if (b0 == b1) {
                w.weights[0] = 1;
                w.weights[1] = 0;
            }
            return w;
        }
        return w;
    }

    // A closed tube from a to b (radii ra, rb), stretched sx across and sz front to back.
    void tube(Vec3 a, Vec3 b, float ra, float rb, const std::vector<std::pair<float, int>>& stops, const Part& part,
              float sx = 1, float sz = 1, float bulge = 0, int segs = 10, int rings = 9) {
        const int c = cell(part);
        const Vec3 axis = b - a;
        const float len = glm::length(axis);
        // The two ends must differ, as the length is a divisor here and again for t below.
        const Vec3 dir = axis / len;
        // The reference axis is chosen so that it is never nearly parallel to the tube, which
        // would make the normalize below break down. Upright tubes get u along X. Flatter ones get
        // it near Y, so there sx scales the height and sz the remaining direction.
        Vec3 u = std::fabs(dir.y) > 0.7f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        u = glm::normalize(u - dir * glm::dot(u, dir));
        Vec3 w = glm::cross(dir, u);
        // Makes w face +Z whether an upright tube is built upwards or downwards, so the front of
        // the body falls on the same part of the cell. The flip can reverse the triangles, which
        // fix_winding later puts right.
        if (std::fabs(dir.y) > 0.7f && w.z < 0) w = -w;
        // The ends reach 0.6 of a radius past the joints, so neighbouring limbs overlap and a bent
        // elbow or knee shows no gap.
        const float ext_a = ra * 0.6f, ext_b = rb * 0.6f;
        const Vec3 start = a - dir * ext_a;
        const float total = len + ext_a + ext_b;
        const std::uint32_t base = static_cast<std::uint32_t>(verts.size());
        for (int r = 0; r <= rings; ++r) {
            const float s = static_cast<float>(r) / rings;
            // t runs over the stretch between the joints; the parts beyond them are clamped and
            // take the weights and V of the nearest end.
            const float t = std::clamp((s * total - ext_a) / len, 0.0f, 1.0f);
            // Rounds the ends off: the radius is 0 at both and already about 62% on the first ring
            // of nine. The max matters because sin(kPi) in floats can come out slightly negative,
            // and a fractional power of that is NaN.
            const float profile = std::pow(std::max(std::sin(kPi * s), 0.0f), 0.45f);
            // Bulge is the share gained at the middle: 0.5 makes it half as wide again, while the
            // dog's -0.25 narrows its waist to three quarters.
            const float rad = (ra + (rb - ra) * t) * (1 + bulge * std::pow(std::sin(kPi * t), 2.0f)) * profile;
            const Vec3 centre = start + dir * (s * total);
            // The first and last vertex of a ring share a position but not a U. Without the extra
            // one, the last strip would squeeze the whole cell backwards into a single segment.
            for (int k = 0; k <= segs; ++k) {
                const float th = 2 * kPi * static_cast<float>(k) / segs;
                const Vec3 off = u * (std::cos(th) * rad * sx) + w * (std::sin(th) * rad * sz);
                // The normal of a stretched circle is divided by the stretch, not multiplied: a
                // wide, flat tube faces mostly front and back.
                Vec3 n = u * (std::cos(th) / sx) + w * (std::sin(th) / sz);
                // The end rings have shrunk to a point, so their normals are set along the axis.
                if (r == 0) n = -dir;
                if (r == rings) n = dir;
                verts.push_back({centre + off, glm::normalize(n), atlas(c, static_cast<float>(k) / segs, t)});
                // One entry per vertex, pushed in step with verts.
                skin.push_back(weights(t, stops));
            }
        }
        const std::uint32_t row = static_cast<std::uint32_t>(segs + 1);
        for (int r = 0; r < rings; ++r)
            for (int k = 0; k < segs; ++k) {
                // i0 and i0 + row are the same segment on neighbouring rings. The order of the
                // corners here is provisional, since fix_winding orients each triangle.
                const std::uint32_t i0 = base + static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(k);
                idx.insert(idx.end(), {i0, i0 + row, i0 + 1, i0 + 1, i0 + row, i0 + row + 1});
            }
    }

    // An ellipsoid (or its part above `cut`, -1..1 of its height) on one bone.
    void ellipsoid(Vec3 centre, Vec3 radii, int b, const Part& part, float cut = -1.0f, int segs = 12, int rings = 8) {
        const int c = cell(part);
        const std::uint32_t base = static_cast<std::uint32_t>(verts.size());
        // Angle from the top down to the cut: -1 gives the whole ellipsoid, 0 the upper half and
        // -0.25 stops at about 104 degrees. Nothing closes the opening below, so a cut shape has
        // to sit over something.
        const float phi0 = std::acos(std::clamp(cut, -1.0f, 1.0f));
        for (int r = 0; r <= rings; ++r) {
            const float phi = phi0 * static_cast<float>(r) / rings;  // 0 at the top
            for (int k = 0; k <= segs; ++k) {
                const float th = 2 * kPi * static_cast<float>(k) / segs;
                // U starts at +Z, so the seam of the cell runs down the front of the shape, and V
                // starts at the top.
                const Vec3 unit(std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th));
                // Dividing by the radii gives the true normal of an ellipsoid; multiplying, as for
                // the position, would tilt it wrongly on flat shapes such as the brow.
                verts.push_back({centre + unit * radii, glm::normalize(unit / radii),
                                 atlas(c, static_cast<float>(k) / segs, static_cast<float>(r) / rings)});
                SkinWeights w;
                w.joints[0] = static_cast<std::uint16_t>(b);
                skin.push_back(w);
            }
        }
        const std::uint32_t row = static_cast<std::uint32_t>(segs + 1);
        for (int r = 0; r < rings; ++r)
            for (int k = 0; k < segs; ++k) {
                const std::uint32_t i0 = base + static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(k);
                idx.insert(idx.end(), {i0, i0 + row, i0 + 1, i0 + 1, i0 + row, i0 + row + 1});
            }
    }

    // A two-sided flat sheet through the points of `outline` (a fan from its first point),
    // each point on its own bone: the bat's wings.
    void sheet(const std::vector<std::pair<Vec3, int>>& outline, const Part& part) {
        const int c = cell(part);
        // Each side has its own vertices because the normals are opposite. They are moved 0.003
        // along those normals, which keeps the two faces from flickering through each other.
        for (int side = 0; side < 2; ++side) {
            const std::uint32_t base = static_cast<std::uint32_t>(verts.size());
            // The bounds in X and Z stretch the cell over the whole sheet. The height is ignored,
            // so this fits outlines that lie roughly level.
            Vec3 lo(1e9f), hi(-1e9f);
            for (auto& [p, b] : outline) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            for (auto& [p, b] : outline) {
                const Vec3 n = side ? Vec3(0, -1, 0) : Vec3(0, 1, 0);
                // The lower bounds avoid dividing by zero for an outline with no extent in X or Z.
                const float u = (p.x - lo.x) / std::max(hi.x - lo.x, 1e-3f), v = (p.z - lo.z) / std::max(hi.z - lo.z, 1e-3f);
                verts.push_back({p + n * 0.003f, n, atlas(c, u, v)});
                SkinWeights w;
                w.joints[0] = static_cast<std::uint16_t>(b);
                skin.push_back(w);
            }
            // n points give n - 2 triangles, so the eight points of a wing make six on each side.
            // The outline must be fully visible from its first point, or the fan would spill over
            // its edge.
            for (std::uint32_t i = 1; i + 1 < outline.size(); ++i) idx.insert(idx.end(), {base, base + i, base + i + 1});
        }
    }

    // Our winding: cross(b - a, c - a) points into the surface.
    void fix_winding() {
        // This has to follow the last shape, since triangles added later would keep their
        // provisional order. A second run changes nothing. Triangles collapsed to a line or point
        // at the ends of tubes give a zero product and stay as they are.
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            const Vertex &a = verts[idx[i]], &b = verts[idx[i + 1]], &c = verts[idx[i + 2]];
            // The sum of the three vertex normals stands for the outward side, which is why the
            // shapes may build mirrored or flipped parts without caring about corner order.
            if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal + b.normal + c.normal) > 0)
                std::swap(idx[i + 1], idx[i + 2]);
        }
    }
};

// Limbs from joint to joint, skinned to the bone and blended into its parent at the top.
void limb(Builder& m, const std::string& bone_name, const std::string& child, float ra, float rb, const Part& p,
          float end_ext = 0.0f, Vec3 end_override = Vec3(0), bool has_end = false) {
    // The bone must already exist, and so must the child unless has_end is set; in that case the
    // child's name is not looked up and may be empty.
    const int b = m.bone(bone_name);
    const int parent = m.bones[static_cast<std::size_t>(b)].parent;
    const Vec3 a = m.bones[static_cast<std::size_t>(b)].head;
    Vec3 e = has_end ? end_override : m.bones[static_cast<std::size_t>(m.bone(child))].head;
    e += glm::normalize(e - a) * end_ext;
    std::vector<std::pair<float, int>> stops;
    // At the joint the skin follows the parent fully, at 0.11 of the length half and half, and
    // from 0.22 on the bone alone. That spreads the bend over the top of the limb. A root bone has
    // no such stop.
    if (parent >= 0) stops.push_back({0.0f, parent});
    stops.push_back({0.22f, b});
    stops.push_back({1.0f, b});
    m.tube(a, e, ra, rb, stops, p);
}

void humanoid(Builder& m, const Style& s) {
    // The bind pose: standing, arms hanging a little forward of the hips.
    m.add_bone("Hips", "", Vec3(0, 0.98f, 0));
    // The names matter beyond this function: the clips address bones by them, and a renamed bone
    // must be renamed there too.
    m.add_bone("Spine", "Hips", Vec3(0, 1.12f, 0));
    m.add_bone("Chest", "Spine", Vec3(0, 1.32f, 0.01f));
    m.add_bone("Neck", "Chest", Vec3(0, 1.5f, 0.02f));
    m.add_bone("Head", "Neck", Vec3(0, 1.6f, 0.03f));
    // Left is negative X throughout, for the bones here, the shapes below and the signs in the
    // clips.
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "_L" : "_R";
        const float x = static_cast<float>(side);
        // The arm joints move out with the torso's width, so a broad body does not swallow them.
        // The legs keep their distance.
        m.add_bone("UpperArm" + sfx, "Chest", Vec3(0.2f * x * s.torso, 1.44f, 0.0f));
        m.add_bone("LowerArm" + sfx, "UpperArm" + sfx, Vec3(0.23f * x * s.torso, 1.16f, 0.02f));
        m.add_bone("Hand" + sfx, "LowerArm" + sfx, Vec3(0.24f * x * s.torso, 0.91f, 0.05f));
        m.add_bone("UpperLeg" + sfx, "Hips", Vec3(0.1f * x, 0.93f, 0));
        m.add_bone("LowerLeg" + sfx, "UpperLeg" + sfx, Vec3(0.1f * x, 0.52f, 0.01f));
        m.add_bone("Foot" + sfx, "LowerLeg" + sfx, Vec3(0.1f * x, 0.09f, 0));
    }
    // Limbs thick enough to read on a phone at 30 m; the kind's build on top.
    const float L = s.limb * 1.45f;
    // Torso: one tube hips to neck, blended along the spine.
    Part torso;
    torso.cloth = Zone::ClothA;
    // Sleeves, overalls, a coat or plates imply a full shirt; otherwise cloth ends a little over
    // halfway down from the neck.
    torso.cover = s.sleeve > 0.0f || s.overalls || s.coat || s.plates ? 1.0f : 0.55f;
    torso.holes = s.holes;
    // The tube runs from hips to neck, so the top of the part is at V = 1.
    torso.down = -1;
    const int hips = m.bone("Hips"), spine = m.bone("Spine"), chest = m.bone("Chest"), neck = m.bone("Neck");
    // Hips, spine and chest take over from each other at 0, 0.35 and 0.7 of the length, which
    // makes the back bend as a curve. The depth is 0.72 of the radius, and a belly of 0.5 raises
    // it to 0.845.
    m.tube(Vec3(0, 0.86f, 0), Vec3(0, 1.5f, 0.01f), 0.15f * s.torso, 0.16f * s.torso,
           {{0.0f, hips}, {0.35f, spine}, {0.7f, chest}, {1.0f, chest}}, torso, 1.15f, 0.72f + 0.25f * s.belly, s.belly, 12, 10);
    Part neck_p;
    neck_p.down = -1;
    neck_p.wounds = s.neck > 1.2f;
    // Starts below the top of the torso tube and on the chest's weights, so the two overlap and
    // move together at the collar.
    m.tube(Vec3(0, 1.47f, 0.01f), Vec3(0, 1.62f, 0.03f), 0.055f * s.neck, 0.05f * s.neck, {{0.0f, chest}, {0.5f, neck}, {1.0f, neck}},
           neck_p, 1.0f, 1.0f, s.neck > 1.2f ? 0.4f : 0.0f, 8, 5);
    // Head a bit large, so head shots are fair on a phone.
    Part head;
    head.wounds = true;
    m.ellipsoid(Vec3(0, 1.71f, 0.04f), Vec3(0.125f, 0.145f, 0.135f), m.bone("Head"), head);
    // A jaw hanging open and a brow: the face reads at a distance.
    Part face;
    // Jaw and brow share one cell through this key, drawn without wounds.
    face.key = "face";
    face.wounds = false;
    m.ellipsoid(Vec3(0, 1.63f, 0.1f), Vec3(0.075f, 0.045f, 0.06f), m.bone("Head"), face);
    m.ellipsoid(Vec3(0, 1.76f, 0.12f), Vec3(0.11f, 0.03f, 0.05f), m.bone("Head"), face);
    Part arm_top, arm_low, hand, leg_top, leg_low, foot;
    // Overalls with short sleeves show the shirt on the arms, while torso and legs wear cloth_a.
    arm_top.cloth = s.overalls && s.sleeve < 0.7f ? Zone::ClothB : Zone::ClothA;
    // Sleeve and trouser lengths count in limb sections. The upper section takes up to 1 and the
    // lower one the rest, so trousers of 1.4 become 1.0 and 0.4, and trousers of 0.9 become 0.9
    // and 0.
    arm_top.cover = std::min(s.sleeve, 1.0f);
    arm_low.cloth = arm_top.cloth;
    arm_low.cover = std::max(0.0f, s.sleeve - 1.0f);
    const Zone legs = s.overalls ? Zone::ClothA : Zone::ClothB;
    leg_top.cloth = leg_low.cloth = legs;
    leg_top.cover = std::min(s.trousers, 1.0f);
    leg_low.cover = std::max(0.0f, s.trousers - 1.0f);
    hand.wounds = false;
    foot.zone = Zone::Belt;  // shoes
    foot.wounds = false;
    // These keys let the second pass of the loop below find the cells of the first. Without them
    // the two sides would need twelve cells and run past the atlas together with the rest.
    arm_top.key = "arm_top";
    arm_low.key = "arm_low";
    hand.key = "hand";
    leg_top.key = "leg_top";
    leg_low.key = "leg_low";
    foot.key = "foot";
    // Left and right share their cells (same painting, mirrored).
    const int before = static_cast<int>(m.cells.size());
    (void)before;
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "_L" : "_R";
        limb(m, "UpperArm" + sfx, "LowerArm" + sfx, 0.055f * L, 0.045f * L, arm_top);
        limb(m, "LowerArm" + sfx, "Hand" + sfx, 0.045f * L, 0.035f * L, arm_low);
        const Vec3 h = m.bones[static_cast<std::size_t>(m.bone("Hand" + sfx))].head;
        // No bone follows the hand, so its end is given directly: 0.17 below the wrist and a
        // little forward.
        limb(m, "Hand" + sfx, "", 0.038f * L, 0.03f * L, hand, 0.0f, h + Vec3(0.005f * side, -0.17f, 0.04f), true);
        limb(m, "UpperLeg" + sfx, "LowerLeg" + sfx, 0.08f * L, 0.06f * L, leg_top);
        limb(m, "LowerLeg" + sfx, "Foot" + sfx, 0.06f * L, 0.045f * L, leg_low);
        const Vec3 f = m.bones[static_cast<std::size_t>(m.bone("Foot" + sfx))].head;
        const int fb = m.bone("Foot" + sfx);
        // A single stop makes the shoe rigid on the foot bone; it runs from 0.05 behind the ankle
        // to 0.17 in front of it.
        m.tube(f + Vec3(0, -0.02f, -0.05f), f + Vec3(0, -0.05f, 0.17f), 0.05f * L, 0.045f * L, {{0.0f, fb}}, foot, 1.0f, 0.8f, 0, 8, 5);
    }
    // Clothing pieces that change the outline.
    if (s.hood) {
        Part p;
        p.zone = Zone::ClothA;
        p.wounds = false;
        // The hood sits further back than the head. Its front ends at z = 0.155 and the head's at
        // 0.175, so the face pushes through while the hood stands off at the back.
        m.ellipsoid(Vec3(0, 1.72f, -0.01f), Vec3(0.16f, 0.18f, 0.165f), m.bone("Head"), p, -0.25f);
    }
    if (s.coat) {
        // The coat's skirt hangs from the hips to the knees, following the hips.
        Part p;
        p.zone = Zone::ClothA;
        p.wounds = false;
        m.tube(Vec3(0, 0.95f, 0), Vec3(0, 0.5f, 0), 0.17f * s.torso, 0.22f, {{0.0f, hips}}, p, 1.2f, 0.85f, 0, 12, 5);
    }
    if (s.hard_hat) {
        Part p;
        p.zone = Zone::Hat;
        p.wounds = false;
        p.key = "hat";
        // A cut at 0 leaves a dome, and the very flat ellipsoid at the same height forms its brim.
        // Both use the "hat" cell.
        m.ellipsoid(Vec3(0, 1.79f, 0.04f), Vec3(0.145f, 0.12f, 0.155f), m.bone("Head"), p, 0.0f);
        m.ellipsoid(Vec3(0, 1.79f, 0.07f), Vec3(0.19f, 0.015f, 0.21f), m.bone("Head"), p);
    }
    if (s.tool_belt) {
        Part p;
        p.zone = Zone::Belt;
        p.wounds = false;
        p.key = "belt";
        // Wider than the torso tube at the hips, so that it lies over the cloth.
        m.tube(Vec3(0, 0.86f, 0), Vec3(0, 0.98f, 0), 0.19f * s.torso, 0.19f * s.torso, {{0.0f, hips}}, p, 1.1f, 0.8f, 0, 12, 3);
        m.ellipsoid(Vec3(0.17f, 0.86f, 0.06f), Vec3(0.05f, 0.07f, 0.04f), hips, p);  // pouch
    }
    if (s.plates) {
        Part p;
        p.zone = Zone::Metal;
        p.wounds = false;
        p.key = "plates";
        // Each plate rides on its own bone: this one on the chest, the shoulder pieces on the
        // upper arms and the last on the head. They move rigidly while the skin beneath blends.
        m.ellipsoid(Vec3(0, 1.3f, 0.06f), Vec3(0.2f * s.torso, 0.2f, 0.13f), chest, p, -0.2f);
        for (int side : {-1, 1})
            m.ellipsoid(Vec3(0.2f * side * s.torso, 1.46f, 0), Vec3(0.11f, 0.07f, 0.11f), m.bone(side < 0 ? "UpperArm_L" : "UpperArm_R"),
                        p, -0.3f);
        m.ellipsoid(Vec3(0, 1.76f, 0.03f), Vec3(0.13f, 0.11f, 0.14f), m.bone("Head"), p, 0.1f);
    }
    (void)spine;
    (void)neck;
}

// The dog stands along Z with its head towards +Z. Its bones share some names with the humanoid's,
// but the legs are named Upper, Lower and Paw plus Front or Back and the side, which dog_clips
// spells out in the same way.
void dog(Builder& m, const Style&) {
    m.add_bone("Hips", "", Vec3(0, 0.56f, -0.32f));
    m.add_bone("Spine", "Hips", Vec3(0, 0.58f, -0.05f));
    m.add_bone("Chest", "Spine", Vec3(0, 0.6f, 0.25f));
    m.add_bone("Neck", "Chest", Vec3(0, 0.66f, 0.42f));
    m.add_bone("Head", "Neck", Vec3(0, 0.76f, 0.56f));
    m.add_bone("Jaw", "Head", Vec3(0, 0.72f, 0.62f));
    m.add_bone("Tail", "Hips", Vec3(0, 0.6f, -0.42f));
    for (int side : {-1, 1})
        for (int front : {0, 1}) {
            const std::string n = std::string(front ? "Front" : "Back") + (side < 0 ? "_L" : "_R");
            const float x = 0.12f * static_cast<float>(side), z = front ? 0.3f : -0.33f;
            // Front legs hang from the chest and hind legs from the hips, so bending the spine
            // moves the pairs against each other, as in a gallop.
            m.add_bone("Upper" + n, front ? "Chest" : "Hips", Vec3(x, 0.52f, z));
            // The middle joint sits slightly forward on a front leg and further back on a hind
            // leg; the trot bends the two in opposite directions to match.
            m.add_bone("Lower" + n, "Upper" + n, Vec3(x, 0.28f, z + (front ? 0.02f : -0.06f)));
            m.add_bone("Paw" + n, "Lower" + n, Vec3(x, 0.05f, z + 0.01f));
        }
    Part body;
    body.zone = Zone::Fur;
    body.down = 1;
    const int hips = m.bone("Hips"), spine = m.bone("Spine"), chest = m.bone("Chest");
    // Lean, ribs showing: a narrow waist between a deep chest and the hips.
    m.tube(Vec3(0, 0.57f, -0.45f), Vec3(0, 0.62f, 0.4f), 0.13f, 0.17f, {{0.0f, hips}, {0.45f, spine}, {0.75f, chest}, {1.0f, chest}},
           body, 0.8f, 1.1f, -0.25f, 10, 10);
    // Without a key, the neck tube and the skull below each get a cell of their own.
    Part head;
    head.zone = Zone::Fur;
    m.tube(Vec3(0, 0.64f, 0.38f), Vec3(0, 0.77f, 0.55f), 0.09f, 0.08f, {{0.0f, chest}, {0.5f, m.bone("Neck")}, {1.0f, m.bone("Neck")}}, head,
           1, 1, 0, 8, 5);
    m.ellipsoid(Vec3(0, 0.78f, 0.58f), Vec3(0.1f, 0.09f, 0.115f), m.bone("Head"), head);
    Part snout;
    snout.zone = Zone::Skin;
    m.tube(Vec3(0, 0.77f, 0.62f), Vec3(0, 0.75f, 0.8f), 0.06f, 0.038f, {{0.0f, m.bone("Head")}}, snout, 1.1f, 0.9f, 0, 8, 4);
    // The lower jaw is a separate tube on its own bone, so the clips can open the mouth.
    m.tube(Vec3(0, 0.72f, 0.62f), Vec3(0, 0.71f, 0.75f), 0.03f, 0.02f, {{0.0f, m.bone("Jaw")}}, snout, 1.0f, 0.6f, 0, 6, 3);
    // A copy of the head's recipe; the key makes both ears share one more cell.
    Part ear = head;
    ear.key = "ear";
    for (int side : {-1, 1})
        m.tube(Vec3(0.05f * side, 0.83f, 0.55f), Vec3(0.07f * side, 0.92f, 0.52f), 0.025f, 0.005f, {{0.0f, m.bone("Head")}}, ear, 1, 0.4f,
               0, 5, 3);
    Part tail = body;
    // The first fifth blends from the hips to the tail bone, so a wagging tail does not tear off
    // at its root.
    m.tube(Vec3(0, 0.6f, -0.42f), Vec3(0, 0.5f, -0.75f), 0.03f, 0.012f, {{0.0f, hips}, {0.2f, m.bone("Tail")}, {1.0f, m.bone("Tail")}},
           tail, 1, 1, 0, 6, 5);
    Part leg;
    leg.zone = Zone::Fur;
    leg.down = 1;
    // All four legs, paws included, use this one cell, which leaves the dog far below the atlas
    // limit.
    leg.key = "leg";
    for (int side : {-1, 1})
        for (int front : {0, 1}) {
            const std::string n = std::string(front ? "Front" : "Back") + (side < 0 ? "_L" : "_R");
            // Muscled upper legs over thin shins: a hound, not a deer.
            limb(m, "Upper" + n, "Lower" + n, 0.095f, 0.055f, leg);
            limb(m, "Lower" + n, "Paw" + n, 0.05f, 0.035f, leg);
            const Vec3 p = m.bones[static_cast<std::size_t>(m.bone("Paw" + n))].head;
            m.tube(p + Vec3(0, 0, -0.03f), p + Vec3(0, -0.02f, 0.08f), 0.042f, 0.035f, {{0.0f, m.bone("Paw" + n)}}, leg, 1, 0.7f, 0, 6, 3);
        }
}

// The bat is built around the origin, so its root offsets in the clips count from the middle of
// the body, not from the ground.
void bat(Builder& m, const Style&) {
    m.add_bone("Body", "", Vec3(0, 0, 0));
    m.add_bone("Head", "Body", Vec3(0, 0.12f, 0.1f));
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "_L" : "_R";
        const float x = static_cast<float>(side);
        m.add_bone("Wing" + sfx, "Body", Vec3(0.08f * x, 0.06f, 0.02f));
        // This joint lies 0.42 out, where the wing folds; the outline points and the arm tubes
        // below use the same place.
        m.add_bone("WingTip" + sfx, "Wing" + sfx, Vec3(0.42f * x, 0.1f, 0.04f));
    }
    Part body;
    body.zone = Zone::Fur;
    m.ellipsoid(Vec3(0, 0.0f, 0), Vec3(0.11f, 0.14f, 0.12f), m.bone("Body"), body);
    Part head;
    head.zone = Zone::Fur;
    // The ears below reuse this cell.
    head.key = "head";
    m.ellipsoid(Vec3(0, 0.14f, 0.1f), Vec3(0.075f, 0.07f, 0.08f), m.bone("Head"), head);
    for (int side : {-1, 1})
        m.tube(Vec3(0.04f * side, 0.18f, 0.1f), Vec3(0.07f * side, 0.3f, 0.08f), 0.03f, 0.004f, {{0.0f, m.bone("Head")}}, head, 1, 0.4f, 0, 5, 3);
    Part wing;
    wing.zone = Zone::Membrane;
    wing.wounds = false;
    wing.key = "wing";
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "_L" : "_R";
        const float x = static_cast<float>(side);
        // The points next to the body hang on b, the inner ones on w and those from the joint
        // outwards on t. The membrane stretches between them as the wing beats, without any
        // blended weights.
        const int w = m.bone("Wing" + sfx), t = m.bone("WingTip" + sfx), b = m.bone("Body");
        // Wide wings: a scalloped edge from the shoulder out to the tip and back to the hip.
        m.sheet({{Vec3(0.06f * x, 0.05f, 0.0f), b},
                 {Vec3(0.1f * x, 0.08f, 0.06f), w},
                 {Vec3(0.42f * x, 0.1f, 0.05f), t},
                 {Vec3(0.75f * x, 0.1f, 0.02f), t},
                 {Vec3(0.62f * x, 0.08f, -0.16f), t},
                 {Vec3(0.4f * x, 0.07f, -0.12f), t},
                 {Vec3(0.28f * x, 0.06f, -0.22f), w},
                 {Vec3(0.06f * x, 0.03f, -0.1f), b}},
                wing);
        Part arm;
        arm.zone = Zone::Fur;
        arm.key = "wing_arm";
        // The two arm tubes meet at the wing joint, each rigid on its own bone. Their key is
        // shared, so four tubes need one cell.
        m.tube(Vec3(0.06f * x, 0.06f, 0.02f), Vec3(0.42f * x, 0.1f, 0.05f), 0.02f, 0.012f, {{0.0f, w}}, arm, 1, 1, 0, 5, 3);
        m.tube(Vec3(0.42f * x, 0.1f, 0.05f), Vec3(0.76f * x, 0.1f, 0.02f), 0.012f, 0.004f, {{0.0f, t}}, arm, 1, 1, 0, 5, 3);
    }
}

// ---------------------------------------------------------------- painting
struct Paint {
    // Three RGBA images of kTex by kTex. In orm, green is roughness and blue metalness, as glTF
    // expects, with red left at 255.
    std::vector<std::uint8_t> base, normal, orm;
};

// Metal, hat and belt have fixed colours and do not change with the style. The membrane is derived
// from the skin, so a new skin colour also tints the wings.
Vec3 zone_colour(Zone z, const Style& s) {
    switch (z) {
        case Zone::Skin: return s.skin;
        case Zone::ClothA: return s.cloth_a;
        case Zone::ClothB: return s.cloth_b;
        case Zone::Metal: return Vec3(0.32f, 0.33f, 0.34f);
        case Zone::Hat: return Vec3(0.85f, 0.62f, 0.08f);
        case Zone::Fur: return s.cloth_a;
        case Zone::Membrane: return s.skin * 0.55f + Vec3(0.08f, 0.02f, 0.02f);
        case Zone::Belt: return Vec3(0.12f, 0.09f, 0.07f);
    }
    // Each zone returns above; white would show a value outside the enum.
    return Vec3(1);
}

// Works in two passes: each used cell is painted pixel by pixel into base, orm and a height field,
// then the heights become normals. The result depends on nothing but the builder, the style and
// the seed, which is how build gets variants by calling it again with another style.
Paint paint(const Builder& m, const Style& s, std::uint32_t seed) {
    Paint p;
    // Starting at 255 makes alpha opaque, since the loops below write three channels, and leaves
    // unused cells white.
    p.base.assign(static_cast<std::size_t>(kTex) * kTex * 4, 255);
    p.normal.assign(p.base.size(), 255);
    p.orm.assign(p.base.size(), 255);
    std::vector<float> height(static_cast<std::size_t>(kTex) * kTex, 0.0f);
    const Vec3 blood(0.36f, 0.035f, 0.035f), dried(0.14f, 0.02f, 0.015f);
    // Depends on the belly, not on the kind's name.
    const bool venom_skin = s.belly > 0.0f;
    for (std::size_t ci = 0; ci < m.cells.size(); ++ci) {
        const Part& part = m.cells[ci];
        const int cx = static_cast<int>(ci) % kGrid, cy = static_cast<int>(ci) / kGrid;
        // Mixing in the cell index gives each cell its own wounds. The draws happen once per cell,
        // before the pixel loops, so the pixels all see the same list.
        Rng rng{seed ^ static_cast<std::uint32_t>(ci * 7919u)};
        struct Wound {
            // Centre and radius as shares of the cell.
            float u, v, r;
        };
        std::vector<Wound> wounds;
        if (part.wounds) {
            // Few and torn rather than many and round: a bite or two per part at most.
            const int n = static_cast<int>(rng.next() * 2.4f);
            // Braces evaluate their values from left to right, so the three draws keep their order
            // with any compiler; plain call arguments would not promise that.
            for (int i = 0; i < n; ++i) wounds.push_back({rng.range(0.1f, 0.9f), rng.range(0.2f, 0.8f), rng.range(0.07f, 0.13f)});
        }
        // Base seed of the cell's noise. Each feature below adds its own constant, so that stains,
        // veins and tears do not follow the same pattern.
        const std::uint32_t cs = seed + static_cast<std::uint32_t>(ci) * 131u;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / kCell, v = (static_cast<float>(y) + 0.5f) / kCell;
                // Clothing covers the top of the part down to a torn, noisy edge.
                Zone z = part.zone;
                // The noise moves the hem by up to a small share of the part: at a noise of 0.7, a
                // cover of 0.6 ends at 0.636. It varies faster across the part than along it,
                // which gives ragged tatters.
                const float edge = part.cover + (fbm(u * 9, v * 3, cs + 5) - 0.5f) * 0.18f;
                // Distance from the part's upper end on the body, whichever way V runs.
                const float along = part.down > 0 ? v : 1.0f - v;
                // The test on cover is needed, since the noisy edge can lie above 0 even for a
                // bare part and would leave shreds at its top.
                bool cloth = part.cover > 0.0f && along < edge;
                // With holes at 0.35, cloth is eaten away where the noise falls below about 0.26,
                // and the part's own zone shows through.
                if (cloth && part.holes > 0.0f && fbm(u * 5, v * 5, cs + 9) < part.holes * 0.75f) cloth = false;
                if (cloth) z = part.cloth;
                const float n1 = fbm(u * 6, v * 6, cs), n2 = fbm(u * 24, v * 24, cs + 3, 3);
                Vec3 c = zone_colour(z, s);
                float h = 0.0f, rough = 0.9f, metal = 0.0f;
                // Chosen after cloth and holes are settled, so skin and cloth within one cell each
                // get their own surface.
                switch (z) {
                    case Zone::Skin:
                    case Zone::Membrane: {
                        c *= 0.78f + 0.4f * n1;
                        // Distance of smooth noise from its middle value; keeping the places where
                        // it is nearly 0 traces thin, winding lines.
                        const float vein = std::fabs(fbm(u * 4, v * 4, cs + 17) - 0.5f);
                        if (vein < 0.018f) c = c * 0.7f + Vec3(0.05f, 0.0f, 0.08f);
                        if (venom_skin && fbm(u * 12, v * 12, cs + 23) > 0.72f) c = c * 0.4f + Vec3(0.38f, 0.42f, 0.08f);  // pustules
                        h = n2 * 0.5f;
                        rough = 0.75f;
                        break;
                    }
                    case Zone::ClothA:
                    case Zone::ClothB: {
                        // Taken from pixel positions, not u and v, so the threads stay about three
                        // pixels apart. The result runs from 0 to 1 and serves both colour and
                        // height.
                        const float weave = 0.5f + 0.5f * std::sin(x * 2.2f) * std::sin(y * 2.2f);
                        c *= (0.7f + 0.45f * n1) * (0.92f + 0.08f * weave);
                        // Darkens only where the noise exceeds 0.55; at 0.75 the colour drops to
                        // 0.79.
                        c *= 1.0f - 0.35f * std::max(0.0f, fbm(u * 3, v * 3, cs + 31) - 0.55f) * 3.0f;  // grime
                        // Frayed edge: darker threads just above the tear.
                        if (part.cover < 1.0f && along > edge - 0.04f) c *= 0.6f;
                        h = weave * 0.3f + n2 * 0.3f;
                        break;
                    }
                    case Zone::Metal:
                    case Zone::Hat: {
                        c *= 0.85f + 0.25f * n1;
                        if (fbm(u * 7, v * 7, cs + 41) > 0.62f) c = c * 0.5f + Vec3(0.28f, 0.12f, 0.05f);  // rust, chips
                        if (value_noise(u * 60, v * 3, cs + 43) > 0.93f) c *= 1.3f;                    // scratches
                        h = n2 * 0.2f;
                        // Worn steel is shinier than the hat, and it is the one zone written as
                        // metal.
                        rough = z == Zone::Metal ? 0.45f : 0.6f;
                        metal = z == Zone::Metal ? 1.0f : 0.0f;
                        break;
                    }
                    case Zone::Fur: {
                        // Stretched noise, much finer across than along, reads as hairs following
                        // V.
                        const float strand = value_noise(u * 90, v * 12, cs + 51);
                        c *= 0.6f + 0.5f * strand * (0.6f + 0.6f * n1);
                        // Ribs showing through thin fur.
                        if (part.down > 0 && std::sin(u * 40.0f) > 0.7f && v > 0.4f && v < 0.75f) c *= 0.7f;
                        h = strand * 0.6f;
                        break;
                    }
                    case Zone::Belt: {
                        c *= 0.8f + 0.4f * n1;
                        h = n2 * 0.2f;
                        rough = 0.6f;
                        break;
                    }
                }
                // Wounds with a dark centre, and blood running down from them.
                for (const Wound& w : wounds) {
                    const float du = u - w.u, dv = v - w.v;
                    // Weighting the axes differently makes a wound wider than it is tall: without
                    // noise it reaches about 1.29 r sideways and 0.79 r up and down. The noise
                    // then tears the rim.
                    const float d = std::sqrt(du * du * 0.6f + dv * dv * 1.6f) / w.r + (fbm(u * 11, v * 11, cs + 61) - 0.5f) * 1.1f;
                    if (d < 1.0f) {
                        c = d < 0.45f ? dried * (0.6f + 0.5f * n2) : blood * (0.8f + 0.4f * n2);
                        // Lowering the height sinks the wound into the normal map, deepest at its
                        // centre; the low roughness makes it look wet.
                        h -= (1.0f - d) * 0.8f;
                        rough = 0.35f;
                    }
                    // Turned round for parts whose V runs up the body, so blood flows towards the
                    // feet there too.
                    const float below = part.down > 0 ? dv : -dv;
                    // Narrower than the wound: even with no noise, a streak reaches just 0.28 r to
                    // each side.
                    const float drip = std::fabs(du) / (w.r * 0.35f) + value_noise(u * 40, 0, cs + 67) * 0.8f;
                    // The noise is read at a fixed second coordinate, so it depends on u alone and
                    // each column of a streak has one length, the basis being four radii.
                    if (below > 0 && below < w.r * 4.0f * value_noise(u * 25, 1, cs + 71) && drip < 0.8f) c = c * 0.3f + blood * 0.7f;
                }
                // Splatter anywhere.
                if (fbm(u * 16, v * 16, cs + 83) > 0.77f) c = c * 0.55f + blood * 0.45f;
                const int px = cx * kCell + x, py = cy * kCell + y;
                const std::size_t i = (static_cast<std::size_t>(py) * kTex + static_cast<std::size_t>(px)) * 4;
                for (int k = 0; k < 3; ++k)
                    p.base[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
                p.orm[i] = 255;
                p.orm[i + 1] = static_cast<std::uint8_t>(rough * 255.0f);
                p.orm[i + 2] = static_cast<std::uint8_t>(metal * 255.0f);
                // Kept as a float and not clamped, since wounds may push it below 0; only
                // differences between neighbours matter later.
                height[static_cast<std::size_t>(py) * kTex + static_cast<std::size_t>(px)] = h;
            }
    }
    // Normals from the height field, inside each cell.
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            // Reads outside the pixel's own cell are pulled back to its border. At x = 128, the
            // left neighbour is read at 128 and not 127, so an unrelated part does not raise a
            // ridge along the seam.
            auto at = [&](int xx, int yy) {
                const int cx0 = (x / kCell) * kCell, cy0 = (y / kCell) * kCell;
                xx = std::clamp(xx, cx0, cx0 + kCell - 1);
                yy = std::clamp(yy, cy0, cy0 + kCell - 1);
                return height[static_cast<std::size_t>(yy) * kTex + static_cast<std::size_t>(xx)];
            };
            const float dx = (at(x + 1, y) - at(x - 1, y)) * 2.0f, dy = (at(x, y + 1) - at(x, y - 1)) * 2.0f;
            // X and Y have opposite signs because image rows run down, while the Y of a glTF
            // normal map points up.
            const Vec3 n = glm::normalize(Vec3(-dx, dy, 1.0f));
            const std::size_t i = (static_cast<std::size_t>(y) * kTex + static_cast<std::size_t>(x)) * 4;
            // Maps -1..1 to 0..255; a flat spot becomes 128, 128, 255.
            for (int k = 0; k < 3; ++k) p.normal[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((n[k] * 0.5f + 0.5f) * 255.0f + 0.5f);
        }
    return p;
}

// ---------------------------------------------------------------- clips
// A pose: local rotations (degrees, our Euler order) per bone, and the root bone's offset
// from its bind position.
struct Pose {
    // A bone that is missing counts as unrotated, so a clip lists just the bones it moves.
    std::map<std::string, Vec3> rot;
    Vec3 root{0.0f};
};
using PoseFn = std::function<Pose(float)>;  // phase 0..1

// A sine over the phase. Whole numbers of laps return to their start at p = 1, which the looping
// clips need; a shift of 0.25 turns it into a cosine.
float wave(float p, float laps = 1.0f, float shift = 0.0f) { return std::sin(2 * kPi * (p * laps + shift)); }
// Smoothstep: 0 up to a, 1 from b on, with level ends so that joints start and stop without a
// jerk. b must be greater than a.
float smooth(float a, float b, float p) { return std::clamp((p - a) / (b - a), 0.0f, 1.0f) * std::clamp((p - a) / (b - a), 0.0f, 1.0f) *
                                                   (3 - 2 * std::clamp((p - a) / (b - a), 0.0f, 1.0f)); }
Vec3 mix(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }

// The standing pose that the other upright clips start from and partly overwrite. Attacks call it
// with p = 0 to freeze the breathing and the sway of the head, so that their own motion starts
// from a fixed pose.
Pose humanoid_base(const Style& s, float p) {
    Pose q;
    q.rot["Spine"] = Vec3(s.hunch + 2 * wave(p), 0, 0);
    q.rot["Chest"] = Vec3(s.hunch * 0.4f, 0, 0);
    q.rot["Head"] = Vec3(-s.hunch * 0.8f, 0, 8 * wave(p, 1, 0.25f));
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "_L" : "_R";
        const float x = static_cast<float>(side);
        q.rot["UpperArm" + sfx] = Vec3(-20 + 4 * wave(p, 1, x * 0.2f), 0, 8 * x);
        q.rot["LowerArm" + sfx] = Vec3(-25, 0, 0);
        q.rot["UpperLeg" + sfx] = Vec3(-6, 0, 0);
        q.rot["LowerLeg" + sfx] = Vec3(10, 0, 0);
    }
    return q;
}

// Shared by walk and run, which differ in the numbers alone. Angles are in degrees; arms_forward
// raises the arms in front, and bob is a distance.
Pose gait(const Style& s, float p, float stride, float knee, float arms_forward, float bob, float lean) {
    Pose q = humanoid_base(s, p);
    const float a = wave(p);
    // Assigned, not added, so the breathing of the base pose is gone while moving.
    q.rot["Spine"].x = s.hunch + lean;
    // The absolute value gives two dips per cycle, one for each step.
    q.root.y = -bob * std::fabs(std::cos(2 * kPi * p));
    q.rot["Hips"] = Vec3(0, 6 * a, 4 * a);
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "_L" : "_R";
        // The sides swing in opposite phase. In the walk, with a stride of 22, the left thigh is
        // at -27 and the right at 17 degrees a quarter of the way in.
        const float x = static_cast<float>(side), ph = side < 0 ? a : -a;
        q.rot["UpperLeg" + sfx] = Vec3(-stride * ph - 5, 0, 0);
        // The max keeps the knee from bending the wrong way: it never goes below 8 degrees. The
        // 0.9 makes the bend lead the swing of the thigh.
        q.rot["LowerLeg" + sfx] = Vec3(8 + knee * std::max(0.0f, std::sin(2 * kPi * p + (side < 0 ? 0.0f : kPi) + 0.9f)), 0, 0);
        q.rot["Foot" + sfx] = Vec3(-10 * ph, 0, 0);
        // The sign is opposite to the thigh's, so each arm swings against the leg on its own side.
        q.rot["UpperArm" + sfx] = Vec3(-arms_forward + stride * 0.3f * ph, 0, 10 * x);
        q.rot["LowerArm" + sfx] = Vec3(-15 - 0.3f * arms_forward, 0, 0);
    }
    return q;
}

// The upright base tipped forward: the hips pitch 78 degrees and sink from 0.98 to 0.26, and the
// head bends back 55 so that it still looks ahead. Arms and legs on one side move with the
// opposite phase of the other.
Pose crawl_base(const Style& s, float p) {
    Pose q = humanoid_base(s, p);
    q.root = Vec3(0, -0.72f, 0);
    q.rot["Hips"] = Vec3(78, 0, 5 * wave(p));
    q.rot["Spine"] = Vec3(-5, 0, 0);
    q.rot["Chest"] = Vec3(-5, 0, 0);
    q.rot["Head"] = Vec3(-55, 0, 0);
    for (int side : {-1, 1}) {
        const std::string sfx = side < 0 ? "_L" : "_R";
        const float x = static_cast<float>(side), ph = side < 0 ? wave(p) : -wave(p);
        q.rot["UpperArm" + sfx] = Vec3(-150 - 25 * ph, 0, 12 * x);
        q.rot["LowerArm" + sfx] = Vec3(-20 + 20 * ph, 0, 0);
        q.rot["UpperLeg" + sfx] = Vec3(5 + 5 * ph, 0, 6 * x);
        q.rot["LowerLeg" + sfx] = Vec3(15, 0, 0);
    }
    return q;
}

// Wind up, strike at `hit`, recover: 0 at rest, 1 at the strike.
float strike(float p, float hit) {
    // Falls to -0.6 during the wind-up and then shoots up to 1 exactly at `hit`. For the ramps to
    // run forwards, `hit` must lie above 0.15 and below 0.95. At 0.55 the wind-up takes 0.05 to
    // 0.45 and the blow 0.45 to 0.55.
    if (p < hit) return -0.6f * smooth(0.05f, hit - 0.1f, p) + 1.6f * smooth(hit - 0.1f, hit, p);
    return 1.0f - smooth(hit + 0.05f, 1.0f, p);
}
// Rises to 1 just before the blow and is back at 0 when it lands. The attacks use this for the
// drawn-back part and cut off the negative part of strike, so each half gets its own angles.
float windup(float p, float hit) { return smooth(0.05f, hit - 0.1f, p) * (1.0f - smooth(hit - 0.1f, hit, p)); }

// The functions capture the style by value, so they stay valid after this returns. dog_clips and
// bat_clips fill the same thirteen names; a clip added to one body has to be added to all for the
// sets to stay alike.
std::map<std::string, PoseFn> humanoid_clips(const Style& s) {
    std::map<std::string, PoseFn> c;
    const float hit = s.blow_at;
    c["idle"] = [=](float p) { return humanoid_base(s, p); };
    c["walk"] = [=](float p) { return gait(s, p, 22, 25, 65, 0.03f, 6); };  // a shuffle, arms out
    c["run"] = [=](float p) { return gait(s, p, 42, 75, 25, 0.07f, 20); };
    c["crawl"] = [=](float p) { return crawl_base(s, p); };
    c["attack0"] = [=](float p) {  // both arms overhead, then down on the victim
        Pose q = humanoid_base(s, 0);
        const float up = windup(p, hit), hitk = std::max(0.0f, strike(p, hit));
        q.rot["Spine"].x = s.hunch - 15 * up + 30 * hitk;
        for (const char* sfx : {"_L", "_R"}) {
            // From -20 at rest the arms go to -160 when drawn up and to -80 at the blow.
            q.rot[std::string("UpperArm") + sfx] = Vec3(-20 - 140 * up - 60 * hitk, 0, 0);
            q.rot[std::string("LowerArm") + sfx] = Vec3(-25 - 30 * up, 0, 0);
        }
        return q;
    };
    c["attack1"] = [=](float p) {  // a clawing swipe of the right arm across
        Pose q = humanoid_base(s, 0);
        const float up = windup(p, hit), hitk = std::max(0.0f, strike(p, hit));
        // The body turns 25 degrees one way while drawing back, then 30 the other way with the
        // claw.
        q.rot["Spine"] = Vec3(s.hunch + 10 * hitk, 25 * up - 30 * hitk, 0);
        q.rot["UpperArm_R"] = Vec3(-20 - 100 * up - 60 * hitk, 0, 8 + 60 * up - 50 * hitk);
        q.rot["LowerArm_R"] = Vec3(-25 - 40 * up, 0, 0);
        return q;
    };
    c["attack2"] = [=](float p) {  // a lunge: grab and bite
        Pose q = humanoid_base(s, 0);
        const float up = windup(p, hit), hitk = std::max(0.0f, strike(p, hit));
        q.rot["Spine"].x = s.hunch - 10 * up + 35 * hitk;
        q.rot["Head"].x = -s.hunch * 0.8f + 25 * hitk;
        // Moves the whole body forward with the bite and back again, as hitk returns to 0 at the
        // end.
        q.root.z = 0.2f * hitk;
        for (const char* sfx : {"_L", "_R"}) {
            q.rot[std::string("UpperArm") + sfx] = Vec3(-20 - 50 * up - 30 * hitk, 0, 0);
            q.rot[std::string("LowerArm") + sfx] = Vec3(-25 - 20 * hitk, 0, 0);
        }
        q.rot["UpperLeg_R"] = Vec3(-6 - 30 * hitk, 0, 0);
        q.rot["LowerLeg_R"] = Vec3(10 + 30 * hitk, 0, 0);
        return q;
    };
    c["crawl_attack0"] = [=](float p) {  // swipe of the right arm from the ground
        Pose q = crawl_base(s, 0);
        const float up = windup(p, hit), hitk = std::max(0.0f, strike(p, hit));
        // Drawn back to -190 and swung to -90 at the blow; the left arm keeps supporting the body.
        q.rot["UpperArm_R"] = Vec3(-150 - 40 * up + 60 * hitk, 0, 12 + 20 * up);
        q.rot["Chest"].x = -5 - 15 * up + 10 * hitk;
        return q;
    };
    c["crawl_attack1"] = [=](float p) {  // rear up and bite
        Pose q = crawl_base(s, 0);
        const float up = windup(p, hit), hitk = std::max(0.0f, strike(p, hit));
        q.rot["Spine"].x = -5 - 25 * up + 15 * hitk;
        q.rot["Head"].x = -55 + 25 * hitk;
        q.root.z = 0.15f * hitk;
        return q;
    };
    c["hit"] = [=](float p) {  // a flinch back and round
        Pose q = humanoid_base(s, 0);
        // Up within 0.15, held until 0.25, then eased back to 0, so the clip ends in the pose it
        // began with.
        const float k = smooth(0.0f, 0.15f, p) * (1 - smooth(0.25f, 1.0f, p));
        q.rot["Spine"] = Vec3(s.hunch - 25 * k, 20 * k, 0);
        q.rot["Head"] = Vec3(-s.hunch * 0.8f - 25 * k, 0, 15 * k);
        q.rot["UpperArm_L"].z = -8 - 30 * k;
        q.rot["UpperArm_R"].z = 8 + 30 * k;
        return q;
    };
    c["death"] = [=](float p) {  // knees buckle, then a heavy fall backwards
        Pose q = humanoid_base(s, 0);
        // The stages overlap, so the fall begins before the knees have finished giving way.
        const float buckle = smooth(0.0f, 0.3f, p), fall = smooth(0.25f, 0.75f, p), settle = smooth(0.75f, 0.85f, p);
        // The hips end 0.85 lower, at 0.13 above the ground. The settle term is 0 at both ends and
        // 1 in the middle, a bounce of 0.03 after the impact.
        q.root.y = -0.3f * buckle - 0.55f * fall + 0.03f * settle * (1 - settle) * 4.0f;
        q.rot["Hips"] = Vec3(-85 * fall, 10 * fall, 0);
        q.rot["Spine"].x = s.hunch * (1 - fall) - 8 * fall;
        q.rot["Head"].x = -20 * fall;
        for (int side : {-1, 1}) {
            const std::string sfx = side < 0 ? "_L" : "_R";
            const float x = static_cast<float>(side);
            // The factor 1 - fall stretches the buckled legs out again as the body goes over.
            q.rot["UpperLeg" + sfx] = Vec3(-50 * buckle * (1 - fall) - 20 * fall, 0, 10 * x * fall);
            q.rot["LowerLeg" + sfx] = Vec3(80 * buckle * (1 - fall) + 15 * fall, 0, 0);
            q.rot["UpperArm" + sfx] = Vec3(-20 - 40 * fall, 0, x * (8 + 70 * fall));
        }
        return q;
    };
    c["entry_ceiling"] = [=](float p) {  // dropping from a hole above, landing in a crouch
        Pose q = humanoid_base(s, p);
        const float fall = smooth(0.0f, 0.35f, p), land = smooth(0.35f, 0.45f, p) * (1 - smooth(0.5f, 0.9f, p));
        // Starts 2.6 up, touches down at 0.35 of the clip and then dips by 0.35 as the legs absorb
        // it.
        q.root.y = 2.6f * (1 - fall) - 0.35f * land;
        for (int side : {-1, 1}) {
            const std::string sfx = side < 0 ? "_L" : "_R";
            const float x = static_cast<float>(side);
            q.rot["UpperArm" + sfx] = Vec3(-60 * (1 - fall) - 30 * land, 0, x * (60 * (1 - fall) + 20 * land));
            q.rot["UpperLeg" + sfx] = Vec3(-6 - 60 * land, 0, 0);
            q.rot["LowerLeg" + sfx] = Vec3(10 + 90 * land, 0, 0);
        }
        q.rot["Spine"].x = s.hunch + 25 * land;
        return q;
    };
    c["entry"] = [=](float p) {  // clawing up out of the ground
        Pose q = humanoid_base(s, p);
        const float rise = smooth(0.0f, 0.8f, p);
        // Starts 1.7 down, nearly the full 1.8 of the body, and stands on the ground from 0.8 on.
        q.root.y = -1.7f * (1 - rise);
        const float claw = 1 - smooth(0.7f, 1.0f, p);
        for (int side : {-1, 1}) {
            const std::string sfx = side < 0 ? "_L" : "_R";
            const float x = static_cast<float>(side), ph = side < 0 ? wave(p, 3) : -wave(p, 3);
            // Reads the arm angles already in the pose and fades from clawing to them over the
            // last 0.3, so the clip hands over to the standing pose without a jump.
            q.rot["UpperArm" + sfx] = mix(q.rot["UpperArm" + sfx], Vec3(-165 - 15 * ph, 0, 15 * x), claw);
            q.rot["LowerArm" + sfx] = mix(q.rot["LowerArm" + sfx], Vec3(-30 + 25 * ph, 0, 0), claw);
        }
        q.rot["Spine"].x = s.hunch + 25 * claw;
        return q;
    };
    return c;
}

std::map<std::string, PoseFn> dog_clips(const Style& s) {
    std::map<std::string, PoseFn> c;
    const float hit = s.blow_at;
    // Captures nothing and returns a complete resting pose, so it serves directly as the idle clip
    // as well as the start of the others.
    auto base = [](float p) {
        Pose q;
        q.rot["Tail"] = Vec3(-20, 25 * wave(p, 2), 0);
        q.rot["Neck"] = Vec3(10 + 3 * wave(p), 0, 0);
        q.rot["Head"] = Vec3(-5, 0, 0);
        q.rot["Jaw"] = Vec3(8 + 6 * std::max(0.0f, wave(p, 2)), 0, 0);  // a growl
        q.rot["Chest"] = Vec3(2 * wave(p), 0, 0);
        return q;
    };
    auto trot = [=](float p, float swing, float knee, float flex, float bob) {
        Pose q = base(p);
        for (int side : {-1, 1})
            for (int front : {0, 1}) {
                const std::string n = std::string(front ? "Front" : "Back") + (side < 0 ? "_L" : "_R");
                // Diagonal pairs move together.
                const float ph = ((side < 0) == (front == 1) ? 1.0f : -1.0f) * wave(p);
                q.rot["Upper" + n] = Vec3(-swing * ph, 0, 0);
                // Front and hind joints bend in opposite directions, and the max bends each leg in
                // only one half of the cycle, while the other half keeps it straight.
                q.rot["Lower" + n] = Vec3((front ? -1.0f : 1.0f) * knee * std::max(0.0f, ph), 0, 0);
            }
        q.rot["Spine"] = Vec3(flex * wave(p, 1, 0.25f), 0, 0);
        q.root.y = -bob * std::fabs(wave(p, 1, 0.25f));
        return q;
    };
    c["idle"] = base;
    c["walk"] = [=](float p) { return trot(p, 20, 25, 3, 0.01f); };
    c["run"] = [=](float p) { return trot(p, 40, 50, 10, 0.04f); };
    c["crawl"] = [=](float p) {
        Pose q = trot(p, 15, 30, 2, 0.0f);
        // Replaces the bob of the trot with a steady crouch.
        q.root.y = -0.12f;
        q.rot["Neck"].x = -5;
        return q;
    };
    auto lunge = [=](float p, float jaw, float rise) {
        Pose q = base(0);
        const float up = windup(p, hit), k = std::max(0.0f, strike(p, hit));
        // Shifts back 0.1 while gathering and jumps 0.35 forward at the blow; `rise` sets how high
        // the leap goes.
        q.root = Vec3(0, rise * k, -0.1f * up + 0.35f * k);
        q.rot["Hips"] = Vec3(8 * up - 15 * k, 0, 0);
        q.rot["Neck"].x = 10 + 15 * up - 35 * k;
        q.rot["Jaw"].x = 8 + jaw * (up + k);
        for (const char* n : {"Front_L", "Front_R"}) q.rot[std::string("Upper") + n] = Vec3(-40 * k, 0, 0);
        for (const char* n : {"Back_L", "Back_R"}) q.rot[std::string("Upper") + n] = Vec3(25 * up + 20 * k, 0, 0);
        return q;
    };
    c["attack0"] = [=](float p) { return lunge(p, 35, 0.15f); };
    c["attack1"] = [=](float p) { return lunge(p, 30, 0.3f); };
    c["attack2"] = [=](float p) {
        Pose q = lunge(p, 40, 0.05f);
        q.rot["Head"] = Vec3(-5, 0, 30 * wave(p, 3));  // a shaking bite
        return q;
    };
    // Copies, so both attacks must be assigned above: an empty function would be stored otherwise,
    // and calling it throws. std::map keeps existing entries in place when a new key is added.
    c["crawl_attack0"] = c["attack0"];
    c["crawl_attack1"] = c["attack2"];
    c["hit"] = [=](float p) {
        Pose q = base(0);
        const float k = smooth(0.0f, 0.15f, p) * (1 - smooth(0.3f, 1.0f, p));
        q.rot["Hips"] = Vec3(0, 0, 15 * k);
        q.rot["Neck"] = Vec3(25 * k, 20 * k, 0);
        return q;
    };
    c["death"] = [=](float p) {
        Pose q = base(0);
        const float fall = smooth(0.1f, 0.6f, p);
        // Rolls the body onto its side while the root sinks from 0.56 to 0.18.
        q.rot["Hips"] = Vec3(0, 0, 88 * fall);
        q.root = Vec3(0.0f, -0.38f * fall, 0);
        q.rot["Neck"].x = 10 + 30 * fall;
        q.rot["Tail"] = Vec3(10 * fall, 0, 0);
        q.rot["Jaw"].x = 30 * fall;
        return q;
    };
    c["entry_ceiling"] = [=](float p) {  // a drop and a crouching landing
        Pose q = base(p);
        const float fall = smooth(0.0f, 0.35f, p), land = smooth(0.35f, 0.45f, p) * (1 - smooth(0.5f, 0.9f, p));
        q.root.y = 2.6f * (1 - fall) - 0.15f * land;
        for (const char* n : {"Front_L", "Front_R", "Back_L", "Back_R"}) q.rot[std::string("Lower") + n] = Vec3(40 * land, 0, 0);
        return q;
    };
    c["entry"] = [=](float p) {
        Pose q = trot(p, 30, 40, 6, 0);
        // Comes up from 0.9 below the ground by 0.7 of the clip, its legs still running.
        q.root.y = -0.9f * (1 - smooth(0.0f, 0.7f, p));
        q.rot["Hips"] = Vec3(-30 * (1 - smooth(0.4f, 0.9f, p)), 0, 0);
        return q;
    };
    return c;
}

std::map<std::string, PoseFn> bat_clips(const Style& s) {
    std::map<std::string, PoseFn> c;
    const float hit = s.blow_at;
    // Beats both wings in mirror image. The tips swing 0.6 as far and a tenth of a lap later, so
    // the wing bends like a whip. The callers pass whole laps, so the wings end where they
    // started.
    auto flap = [](float p, float laps, float amp, float bob) {
        Pose q;
        const float f = wave(p, laps);
        q.rot["Wing_L"] = Vec3(0, 0, -amp * f);
        q.rot["Wing_R"] = Vec3(0, 0, amp * f);
        q.rot["WingTip_L"] = Vec3(0, 0, -0.6f * amp * wave(p, laps, -0.1f));
        q.rot["WingTip_R"] = Vec3(0, 0, 0.6f * amp * wave(p, laps, -0.1f));
        q.root.y = bob * wave(p, laps, 0.25f);
        q.rot["Body"] = Vec3(10, 0, 0);
        return q;
    };
    c["idle"] = [=](float p) { return flap(p, 3, 35, 0.04f); };
    c["walk"] = [=](float p) { return flap(p, 3, 40, 0.05f); };
    c["run"] = [=](float p) { return flap(p, 4, 50, 0.06f); };
    c["crawl"] = [=](float p) { return flap(p, 2, 30, 0.03f); };
    auto dive = [=](float p, float drop) {
        Pose q = flap(p, 4, 45, 0.0f);
        const float up = windup(p, hit), k = std::max(0.0f, strike(p, hit));
        // Overwrites the root, so the flap is asked for no bob. The bat rises 0.15 while drawing
        // back, then drops by `drop` and darts 0.4 forward.
        q.root = Vec3(0, 0.15f * up - drop * k, 0.4f * k);
        q.rot["Body"] = Vec3(10 + 40 * k, 0, 0);
        q.rot["Head"] = Vec3(-20 * k, 0, 0);
        return q;
    };
    c["attack0"] = [=](float p) { return dive(p, 0.2f); };
    c["attack1"] = [=](float p) { return dive(p, 0.35f); };
    c["attack2"] = [=](float p) { return dive(p, 0.1f); };
    c["crawl_attack0"] = c["attack0"];
    c["crawl_attack1"] = c["attack1"];
    c["hit"] = [=](float p) {
        Pose q = flap(p, 2, 25, 0.0f);
        const float k = smooth(0.0f, 0.1f, p) * (1 - smooth(0.3f, 1.0f, p));
        q.rot["Body"] = Vec3(10 - 40 * k, 0, 30 * k);
        q.root.y = 0.1f * k;
        return q;
    };
    c["death"] = [=](float p) {  // wings fold, it drops to the ground from flying height
        Pose q;
        const float fold = smooth(0.0f, 0.3f, p), fall = smooth(0.1f, 0.7f, p);
        q.rot["Wing_L"] = Vec3(0, 0, 70 * fold);
        q.rot["Wing_R"] = Vec3(0, 0, -70 * fold);
        q.rot["WingTip_L"] = Vec3(0, 0, 90 * fold);
        q.rot["WingTip_R"] = Vec3(0, 0, -90 * fold);
        q.rot["Body"] = Vec3(10 + 80 * fall, 0, 40 * fall);
        // Squaring the fall makes the body drop slowly at first and faster later.
        q.root.y = -1.3f * fall * fall;
        return q;
    };
    c["entry_ceiling"] = [=](float p) {  // a swoop down from above
        Pose q = flap(p, 5, 50, 0.0f);
        q.root.y = 1.2f * (1 - smooth(0.0f, 0.8f, p));
        return q;
    };
    c["entry"] = [=](float p) {
        Pose q = flap(p, 5, 50, 0.0f);
        q.root.y = -1.2f * (1 - smooth(0.0f, 0.8f, p));
        return q;
    };
    return c;
}

// Turns each pose function into keys, spread evenly over one second. The bones must occupy
// consecutive nodes from first_bone_node on, in the order of Builder::bones.
void add_clips(out::ModelData& d, const Builder& m, int first_bone_node, const std::map<std::string, PoseFn>& clips) {
    constexpr int kKeys = 24;
    const char* loops[] = {"idle", "walk", "run", "crawl"};
    for (const auto& [name, fn] : clips) {
        out::ClipData clip;
        clip.name = name;
        const bool loop = std::find(std::begin(loops), std::end(loops), name) != std::end(loops);
        std::vector<Pose> poses;
        // The final key of a looping clip repeats phase 0, so the last and first pose match
        // exactly; the other clips really reach phase 1. There are 25 keys for 24 steps.
        for (int k = 0; k <= kKeys; ++k) poses.push_back(fn(loop && k == kKeys ? 0.0f : static_cast<float>(k) / kKeys));
        // Gathers the bones used by any key, because a pose need not mention them all. Bones that
        // never appear get no channel and stay in the bind pose.
        std::vector<std::string> moved;
        for (const Pose& p : poses)
            for (const auto& [bone, r] : p.rot)
                if (std::find(moved.begin(), moved.end(), bone) == moved.end()) moved.push_back(bone);
        // The order of first appearance depends on the poses; sorting gives the channels one fixed
        // order.
        std::sort(moved.begin(), moved.end());
        for (const std::string& bone : moved) {
            out::ChannelData ch;
            ch.node = first_bone_node + m.bone(bone);
            ch.path = out::ChannelData::Rotation;
            for (int k = 0; k <= kKeys; ++k) {
                auto it = poses[static_cast<std::size_t>(k)].rot.find(bone);
                // A bone missing from this one pose gets a zero rotation, so that each channel
                // still has a full set of keys.
                const Quat q = engine::math::euler(it == poses[static_cast<std::size_t>(k)].rot.end() ? Vec3(0) : it->second);
                ch.times.push_back(static_cast<float>(k) / kKeys);
                ch.values.push_back(Vec4(q.x, q.y, q.z, q.w));
            }
            clip.channels.push_back(ch);
        }
        out::ChannelData root;
        root.node = first_bone_node;
        root.path = out::ChannelData::Translation;
        for (int k = 0; k <= kKeys; ++k) {
            root.times.push_back(static_cast<float>(k) / kKeys);
            // A translation channel replaces the node's own offset, so the bind position of the
            // root is added in.
            root.values.push_back(Vec4(m.bones[0].head + poses[static_cast<std::size_t>(k)].root, 0));
        }
        clip.channels.push_back(root);
        d.clips.push_back(clip);
    }
}

// The order counts: the body fills the atlas cells, which paint then reads, and the winding is
// fixed before the mesh is copied out. `skin` and `blow_at` must be in the style before the body
// and clips are made from it.
out::ModelData build(const std::string& kind, Body body, Vec3 skin, float blow_at, bool paintable, std::uint32_t seed) {
    Style s = style_for(kind, body);
    s.skin = skin;
    s.blow_at = blow_at;
    Builder m;
    std::map<std::string, PoseFn> clips;
    switch (body) {
        case Body::Humanoid:
            humanoid(m, s);
            clips = humanoid_clips(s);
            break;
        case Body::Dog:
            dog(m, s);
            clips = dog_clips(s);
            break;
        case Body::Bat:
            bat(m, s);
            clips = bat_clips(s);
            break;
    }
    m.fix_winding();

    out::ModelData d;
    const Paint p = paint(m, s, seed);
    out::MaterialData mat;
    mat.name = kind + "_skin";
    mat.roughness = 0.9f;
    mat.base_png = out::png_bytes(kTex, kTex, p.base);
    mat.normal_png = out::png_bytes(kTex, kTex, p.normal);
    mat.orm_png = out::png_bytes(kTex, kTex, p.orm);
    // This has to be material 0, which the mesh names below; the paints follow as 1 and 2.
    d.materials.push_back(mat);
    // Paints for the kinds that get a random one: other clothes, other wounds, other skin.
    // Only the base colour differs; they share the body's normal and ORM maps.
    if (paintable) {
        const Vec3 cloth_shift[] = {Vec3(0.75f, 0.9f, 1.25f), Vec3(1.3f, 1.05f, 0.7f)};
        const Vec3 skin_shift[] = {Vec3(0.92f, 1.0f, 0.9f), Vec3(1.08f, 0.95f, 0.92f)};
        for (int v = 0; v < 2; ++v) {
            Style sv = s;
            sv.cloth_a = glm::clamp(s.cloth_a * cloth_shift[v], Vec3(0.0f), Vec3(1.0f));
            // Takes the opposite shift from cloth_a: in the first paint the one turns bluish and
            // the other warmer, which keeps the two cloths apart.
            sv.cloth_b = glm::clamp(s.cloth_b * cloth_shift[1 - v], Vec3(0.0f), Vec3(1.0f));
            sv.skin = glm::clamp(s.skin * skin_shift[v], Vec3(0.0f), Vec3(1.0f));
            out::MaterialData paint_mat;
            paint_mat.name = kind + "_paint" + std::to_string(v + 1);
            paint_mat.roughness = 0.9f;
            // A different seed moves wounds, tears and stains. The normals painted with them are
            // thrown away, and just the base image is used.
            paint_mat.base_png = out::png_bytes(kTex, kTex, paint(m, sv, seed + 7777u * static_cast<std::uint32_t>(v + 1)).base);
            d.materials.push_back(paint_mat);
        }
    }
    out::MeshData mesh;
    mesh.name = kind + "_body";
    mesh.vertices = m.verts;
    mesh.indices = m.idx;
    mesh.skin = m.skin;
    mesh.material = 0;
    d.meshes.push_back(mesh);

    // Nodes: the armature, its bones (local offsets from the parent's joint), the body.
    d.nodes.push_back({"Armature", -1, Vec3(0), Quat(1, 0, 0, 0), Vec3(1), -1, -1});
    // The armature took node 0, so bone i is node 1 + i. Parents, skin joints and clip channels
    // all count on this.
    const int first = 1;
    out::SkinData sk;
    sk.name = kind + "_rig";
    for (std::size_t i = 0; i < m.bones.size(); ++i) {
        const Bone& b = m.bones[i];
        // Nodes hold offsets from their parent: the chest at 1.32 under the spine at 1.12 becomes
        // 0.2 up. The root, without a parent bone, keeps its model position under the armature.
        const Vec3 parent_head = b.parent >= 0 ? m.bones[static_cast<std::size_t>(b.parent)].head : Vec3(0);
        d.nodes.push_back({b.name, b.parent >= 0 ? first + b.parent : 0, b.head - parent_head, Quat(1, 0, 0, 0), Vec3(1), -1, -1});
        sk.joints.push_back(first + static_cast<int>(i));
        // Bind rotations are identity, so moving by minus the joint's position is the whole
        // inverse.
        sk.inverse_bind.push_back(glm::translate(engine::Mat4(1.0f), -b.head));
    }
    d.skins.push_back(sk);
    // Uses the one mesh and the one skin pushed above. The body stands beside the armature, not
    // under it.
    d.nodes.push_back({"Body", -1, Vec3(0), Quat(1, 0, 0, 0), Vec3(1), 0, 0});
    add_clips(d, m, first, clips);
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zombiegen OUT_DIR SEED [KINDS_JSON]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const auto seed = static_cast<std::uint32_t>(std::stoul(argv[2]));
    // Without a third argument the path is the one compiled in through this macro.
    const std::string kinds_file = argc > 3 ? argv[3] : OVERRUN_KINDS_JSON;
    std::ifstream f(kinds_file);
    if (!f) {
        std::fprintf(stderr, "zombiegen: cannot read %s\n", kinds_file.c_str());
        return 1;
    }
    nlohmann::json table;
    try {
        table = nlohmann::json::parse(f);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zombiegen: %s: %s\n", kinds_file.c_str(), e.what());
        return 1;
    }
    std::filesystem::create_directories(dir);
    std::string index;
    for (const auto& k : table.at("kinds")) {
        const std::string name = k.at("name").get<std::string>();
        const std::string body_name = k.value("body", std::string("humanoid"));
        // Any other body name, or none, is treated as humanoid.
        const Body body = body_name == "dog" ? Body::Dog : body_name == "bat" ? Body::Bat : Body::Humanoid;
        Vec3 colour(0.45f, 0.52f, 0.38f);
        if (k.contains("colour") && k["colour"].size() == 3)
            colour = Vec3(k["colour"][0].get<float>(), k["colour"][1].get<float>(), k["colour"][2].get<float>());
        // This share overrides the 0.55 in Style, so 0.5 is the value for a kind that does not
        // give one.
        const float blow = k.value("BlowAt", 0.5f);
        // The seed comes from the kind's name, not its place in the table, so reordering or adding
        // kinds does not repaint the others.
        const std::uint32_t kind_seed = seed ^ static_cast<std::uint32_t>(std::hash<std::string>{}(name) & 0xffffffu);
        const out::ModelData d = build(name, body, colour, blow, k.value("Paintable", false), kind_seed);
        const std::string file = "zombie_" + name + ".glb";
        std::string err;
        // A failed write ends the run, and the list of files below is then not written.
        if (!out::write_glb(d, (dir / file).string(), &err)) {
            std::fprintf(stderr, "zombiegen: %s\n", err.c_str());
            return 1;
        }
        index += file + "\n";
    }
    // One file name per line in table order, written after the last model.
    std::ofstream(dir / "zombies.txt") << index;
    return 0;
}
