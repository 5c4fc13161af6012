// gungen: models every weapon of data/guns.json as a glTF binary, one per slot, wearing
// the paints of its menu section; deterministic from a seed.
//
//   gungen OUT_DIR SEED GUNS_JSON
//
// Beside the guns (gun_<slot>.glb, listed in guns.txt) it writes the effects' models:
// muzzle_flash.glb, casing_pistol/rifle/shell.glb, grenade_hand.glb and grenade_round.glb.
//
// Paints come from a gun's own "menu" section of the gun table, or else from the
// catalogue's row of the same name.
//
// Guns are built from boxes, cylinders and extruded outlines in metres, the barrel along
// +Z, the bore at a fifth of the table's body height and the muzzle at three quarters of
// its length (where the game puts the flash). Static parts are merged per material; the
// parts a player sees move (Slide, Magazine, Bolt, Pump, Cylinder, Arrow) are nodes of
// their own. Materials: "<slot>_paint0" (the painted parts, in the factory paint),
// "<slot>_metal", "<slot>_grip", "<slot>_glass", and "<slot>_paintN" for the other paints
// of the catalogue: the paint's colour times a painted pattern (camo, snow, gold leaf).
// Each material has a normal map: panel seams on paint (grain on wood), machined grooves
// on metal, checkering on grips, a weave on sleeves, leather on the gloves. Empty nodes
// mark the Sight, the Muzzle and, on guns that eject, the EjectionPort.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/model_writer.h"
#include "engine/math/math.h"
#include "tools/noise.h"

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using engine::Vertex;
namespace out = engine::gltf_out;

namespace {

constexpr float kPi = 3.14159265358979f;
// Side in texels of the square colour textures that pattern() and speckle() fill; the normal maps
// have their own size, kNormalTex.
constexpr int kTex = 128;

// 32-bit FNV-1a over the bytes of the string. The char is taken as unsigned so that bytes above
// 127 are not sign-extended into the hash, and the product wraps modulo 2^32 by design. main()
// mixes the result into a gun's seed, so a gun's textures depend on its name and not on its place
// in the table.
std::uint32_t fnv(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}
using tools::noise::hash01;
using tools::noise::tile_noise;
// The noise passed on here is the one from tools::noise: the five-argument overload below is not
// declared yet at this point, so the name cannot mean it.
float fbm(float u, float v, int base, std::uint32_t seed) { return tools::noise::tiled_fbm(u, v, base, 4, seed, tile_noise); }
// Tiling value noise with its own period along each axis (fine streaks one way, long the other).
float tile_noise(float x, float y, int px, int py, std::uint32_t seed) {
    using namespace tools::noise;
    // Lattice coordinates are wrapped by their own period before hashing. For the result to tile
    // over a texture, the caller must scale u and v by the same numbers it passes as periods, as
    // in u * 4 with px 4 and v * 128 with py 128.
    return detail::blend(detail::cell(x, y, [&](int i, int j) { return hash01(wrap(i, px), wrap(j, py), seed); }));
}

// ---------------------------------------------------------------- geometry
enum Mat { Painted, Metal, Grip, Glass, Sleeve, Skin, kMats };

// A run of triangles that ends up as one mesh and one node. The shape functions append to verts
// and idx in gun coordinates and leave the texture coordinates at zero; to_model() or add_part()
// fills those in and settles the winding, so shapes need not care about either.
struct Part {
    std::string name;
    Mat mat = Painted;
    // The point the part's node sits at, in gun coordinates. Vertices stay in gun coordinates
    // while the gun is built, and to_model() subtracts the pivot at the end, so changing it moves
    // the node's origin without moving the geometry.
    Vec3 pivot{0.0f};
    std::vector<Vertex> verts;
    std::vector<std::uint32_t> idx;
};

struct Gun {
    // The first kMats entries are indexed by Mat, which of() relies on. Moving parts are appended
    // behind them and must never be put in front.
    std::vector<Part> parts;  // 0..kMats-1: the static parts per material
    Gun() {
        // Listed in the order of Mat, since the loop pairs names[m] with the material of number m.
        // A new material needs a name here, a repeat count in kTile and a material pushed at the
        // same position in to_model().
        const char* names[] = {"Body", "Metal", "Grip", "Glass", "Arms", "Hands"};
        for (int m = 0; m < kMats; ++m) parts.push_back(Part{names[m], static_cast<Mat>(m), Vec3(0.0f), {}, {}});
    }
    // Finds a part by name or adds it. When the name exists, the material and pivot given here are
    // ignored. Adding may reallocate the vector, which invalidates references from earlier calls
    // and from of(), so finish with one part before asking for the next, as pistol() does with the
    // slide before it makes the magazine.
    Part& moving(const std::string& name, Mat mat, Vec3 pivot) {
        for (Part& p : parts)
            if (p.name == name) return p;
        parts.push_back(Part{name, mat, pivot, {}, {}});
        return parts.back();
    }
    Part& of(Mat m) { return parts[static_cast<std::size_t>(m)]; }
    // Where the hands hold it: the firing hand's grip and the other hand's support.
    Vec3 grip{0.0f}, support{0.0f};
    // When false, arms() stops after the firing hand and support is not used.
    bool two_hands = true;
    // The line of sight over the sights (or the scope's axis); none for a blade.
    Vec3 sight{0.0f};
    // Whether to_model() writes a Sight node. It starts true, so a builder without a line of sight
    // has to clear it, as knife() does.
    bool has_sight = true;
    // Where the flash shows (the bore's end) and where casings leave (the ejection port,
    // on the right); none for a blade or a bow, no port on a revolver or the launcher.
    Vec3 muzzle{0.0f}, port{0.0f};
    // The muzzle is on by default and the port off: a builder that ejects casings must set both
    // port and has_port, or no EjectionPort node is written.
    bool has_muzzle = true, has_port = false;
};

// A transform for shapes: rotation about X (tilt, degrees), then Y, then the centre.
struct Place {
    Vec3 at{0.0f};
    // A positive angle moves the top towards +Z and the bottom towards -Z. A grip 0.105 high at 14
    // degrees has its lower end 0.0525 * sin(14) = 0.013 behind its centre.
    float tilt = 0.0f;  // about X: grips and magazines lean back
    float yaw = 0.0f;   // about Y
    float roll = 0.0f;  // about Z
    Vec3 apply(Vec3 p) const { return at + rot() * p; }
    // For normals and offsets: the rotation without the translation, so a unit vector stays a unit
    // vector.
    Vec3 dir(Vec3 n) const { return rot() * n; }
    // The quaternions apply from right to left: tilt about X first, then roll about Z, then yaw
    // about Y. limb() depends on tilt coming before yaw, because it aims a cylinder by pitching it
    // and then turning it.
    Quat rot() const {
        return glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(roll), Vec3(0, 0, 1)) *
               glm::angleAxis(glm::radians(tilt), Vec3(1, 0, 0));
    }
};

// Appends four vertices of its own for the face, so neighbouring faces share none and edges stay
// hard under one normal per face. The corners must go round the outline, because the two triangles
// split it along a to c. Either direction will do, since the winding is corrected later.
void quad(Part& p, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto base = static_cast<std::uint32_t>(p.verts.size());
    for (Vec3 v : {a, b, c, d}) p.verts.push_back({v, n, Vec2(0.0f)});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.idx.push_back(base + i);
}

// Six quads, two for each axis, 24 vertices in all. The face normal is turned by the place but not
// moved by it.
void box(Part& p, const Place& at, Vec3 size) {
    const Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = s;
            // The two other axes in cyclic order: for axis 1 (Y) they are 2 (Z) and 0 (X).
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 c[4];
            // Signs that walk round the face: (-,-), (+,-), (+,+), (-,+). Listing them row by row
            // instead would make quad() build a crossed face.
            const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                Vec3 q(0.0f);
                q[axis] = s * h[axis];
                q[u] = su[k] * h[u];
                q[v] = sv[k] * h[v];
                c[k] = at.apply(q);
            }
            quad(p, c[0], c[1], c[2], c[3], at.dir(n));
        }
}
void box(Part& p, Vec3 centre, Vec3 size, float tilt = 0.0f) { box(p, Place{centre, tilt}, size); }

// A cylinder along the place's Z, radius r1 at the back and r2 at the front, capped.
void cyl(Part& p, const Place& at, float r1, float r2, float length, int seg = 14) {
    // The cylinder is centred on the place and reaches half its length each way, so an end at z
    // needs a centre at z minus or plus half the length. The callers' positions are worked out
    // like that.
    const float h = length * 0.5f;
    const auto ring = [&](float z, float r, float a) { return Vec3(std::cos(a) * r, std::sin(a) * r, z); };
    // The forward part of the side normal, so that a cone is lit as a cone. From 0.0225 to 0.016
    // over 0.03 it is 0.217, leaning the normal forward; equal radii give 0. The length must not
    // be zero.
    const float slope = (r1 - r2) / length;
    for (int i = 0; i < seg; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
        // The normal is taken at the middle of the segment and used for its four corners, which
        // gives flat facets instead of a smooth round side.
        const float am = (a0 + a1) * 0.5f;
        const Vec3 n = glm::normalize(Vec3(std::cos(am), std::sin(am), slope));
        quad(p, at.apply(ring(-h, r1, a0)), at.apply(ring(-h, r1, a1)), at.apply(ring(h, r2, a1)), at.apply(ring(h, r2, a0)),
             at.dir(n));
        // The two caps are built one wedge at a time from separate vertices with the axis as
        // normal, so the rim keeps a sharp edge. A radius of 0, as on the crossbow bolt's point,
        // collapses that end's wedges to zero area, which is harmless.
        const auto base = static_cast<std::uint32_t>(p.verts.size());
        p.verts.push_back({at.apply(Vec3(0, 0, h)), at.dir(Vec3(0, 0, 1)), Vec2(0.0f)});
        p.verts.push_back({at.apply(ring(h, r2, a0)), at.dir(Vec3(0, 0, 1)), Vec2(0.0f)});
        p.verts.push_back({at.apply(ring(h, r2, a1)), at.dir(Vec3(0, 0, 1)), Vec2(0.0f)});
        p.verts.push_back({at.apply(Vec3(0, 0, -h)), at.dir(Vec3(0, 0, -1)), Vec2(0.0f)});
        p.verts.push_back({at.apply(ring(-h, r1, a0)), at.dir(Vec3(0, 0, -1)), Vec2(0.0f)});
        p.verts.push_back({at.apply(ring(-h, r1, a1)), at.dir(Vec3(0, 0, -1)), Vec2(0.0f)});
        for (std::uint32_t k = 0; k < 6; ++k) p.idx.push_back(base + k);
    }
}
void cyl(Part& p, Vec3 centre, float r, float length, int seg = 14) { cyl(p, Place{centre}, r, r, length, seg); }
// Along X (drums, bipod pivots) or Y (posts).
void cyl_x(Part& p, Vec3 centre, float r, float length, int seg = 14) { cyl(p, Place{centre, 0, 90}, r, r, length, seg); }
void cyl_y(Part& p, Vec3 centre, float r, float length, int seg = 10, float tilt = 0.0f) {
    // A tilt of -90 degrees turns +Z into +Y, so r1 would be the bottom and r2 the top. A further
    // positive tilt leans the top forward, as box() does.
    cyl(p, Place{centre, tilt - 90.0f}, r, r, length, seg);
}

// A convex outline in the side view (z, y), extruded across X by `width`.
void slab(Part& p, const std::vector<Vec2>& zy, float width, float x = 0.0f) {
    const float h = width * 0.5f;
    // Outline points hold z in x and y in y, so the components change places here. The side, -1 or
    // 1, picks the face across X.
    auto at = [&](Vec2 q, float side) { return Vec3(x + side * h, q.y, q.x); };
    const std::size_t n = zy.size();
    for (float side : {-1.0f, 1.0f}) {
        const auto base = static_cast<std::uint32_t>(p.verts.size());
        for (Vec2 q : zy) p.verts.push_back({at(q, side), Vec3(side, 0, 0), Vec2(0.0f)});
        // A fan from the first point, which is why the outline has to be convex. A side with n
        // points gives n - 2 triangles.
        for (std::uint32_t i = 1; i + 1 < n; ++i)
            for (std::uint32_t k : {0u, i, i + 1}) p.idx.push_back(base + k);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = zy[i], b = zy[(i + 1) % n];
        const Vec2 e = b - a;
        // Perpendicular to the edge in the side view, with its sign still open. Two equal
        // neighbouring points would make the edge zero and the normal undefined, so outlines must
        // not repeat a point.
        Vec3 nrm = glm::normalize(Vec3(0, -e.x, e.y));
        const Vec2 mid = (a + b) * 0.5f;
        Vec2 centre(0.0f);
        for (Vec2 q : zy) centre += q;
        centre /= static_cast<float>(n);
        // Flips the normal when it points towards the mean of the corners, so an outline may be
        // listed in either direction. nrm.z comes first because the outline's points are ordered
        // (z, y).
        if (glm::dot(Vec2(nrm.z, nrm.y), mid - centre) < 0) nrm = -nrm;
        quad(p, at(a, -1), at(b, -1), at(b, 1), at(a, 1), nrm);
    }
}

// ---------------------------------------------------------------- the guns
struct Dims {
    // Length along Z, height along Y and width along X, read by build() from size[2], size[1] and
    // size[0].
    float L, H, W;  // the table's body box
    float bore, tip;  // bore height and muzzle's z
};

void sights(Gun& g, const Dims& d, float back, float front, float top) {
    // The post rises to top + 0.012 and the two rear blades to top + 0.010, with a gap of 0.008
    // between them. The pistol's line of sight at top + 0.011 passes through that gap.
    box(g.of(Metal), Vec3(0, top + 0.006f, front), Vec3(0.004f, 0.012f, 0.006f));
    box(g.of(Metal), Vec3(-0.006f, top + 0.005f, back), Vec3(0.004f, 0.01f, 0.008f));
    box(g.of(Metal), Vec3(0.006f, top + 0.005f, back), Vec3(0.004f, 0.01f, 0.008f));
    (void)d;
}

void pistol(Gun& g, const Dims& d, bool heavy) {
    // Slide width, height and length in metres. They are fixed for the two sizes, and the table's
    // length only shifts the pistol through d.tip: at a length of 0.2 the tip is at 0.15 and the
    // light slide runs from -0.07 to 0.15.
    const float w = heavy ? 0.036f : 0.03f, sh = heavy ? 0.042f : 0.032f, len = heavy ? 0.27f : 0.22f;
    const float top = d.bore + sh * 0.5f;
    Part& slide = g.moving("Slide", Painted, Vec3(0, d.bore, d.tip - len * 0.5f));
    box(slide, Vec3(0, d.bore, d.tip - len * 0.5f), Vec3(w, sh, len));
    for (int i = 0; i < 5; ++i)  // serrations
        box(slide, Vec3(0, d.bore + 0.002f, d.tip - len + 0.012f + static_cast<float>(i) * 0.007f), Vec3(w + 0.002f, sh * 0.8f, 0.003f));
    // The rib's top lies at top + 0.008. The same 0.008 is added to the sights and to the line of
    // sight below, so these values must change together.
    if (heavy) box(slide, Vec3(0, top + 0.004f, d.tip - len * 0.45f), Vec3(0.012f, 0.008f, len * 0.8f));
    sights(g, d, d.tip - len + 0.01f, d.tip - 0.01f, top + (heavy ? 0.008f : 0.0f));
    g.sight = Vec3(0, top + (heavy ? 0.008f : 0.0f) + 0.011f, d.tip);
    // The barrel's metal ring below is 0.014 long and centred at tip - 0.004, so it ends at tip +
    // 0.003, exactly where the flash is placed.
    g.muzzle = Vec3(0, d.bore, d.tip + 0.003f);
    g.port = Vec3(w * 0.5f, d.bore + sh * 0.2f, d.tip - len * 0.42f);
    g.has_port = true;
    cyl(g.of(Metal), Vec3(0, d.bore, d.tip - 0.004f), heavy ? 0.011f : 0.008f, 0.014f);
    box(g.of(Painted), Vec3(0, d.bore - sh * 0.5f - 0.009f, d.tip - len * 0.45f), Vec3(w * 0.92f, 0.02f, len * 0.88f));
    // Grip, leaning back, with the magazine inside it showing its base plate.
    const Vec3 grip_at(0, d.bore - sh * 0.5f - 0.06f, d.tip - len + 0.03f);
    box(g.of(Grip), grip_at, Vec3(w * 1.05f, 0.105f, 0.05f), 14.0f);
    g.grip = grip_at;
    g.support = grip_at + Vec3(-0.032f, -0.012f, 0.006f);
    Part& mag = g.moving("Magazine", Metal, grip_at);
    // At 0.8 of the slide's width the magazine is hidden in the grip, which has 1.05; its base
    // plate has 1.1 and shows. The tilt has to equal the grip's 14 degrees, or the magazine would
    // come out through the grip's faces.
    box(mag, grip_at + Vec3(0, -0.01f, 0.004f), Vec3(w * 0.8f, 0.1f, 0.036f), 14.0f);
    box(mag, grip_at + Vec3(0, -0.058f, 0.016f), Vec3(w * 1.1f, 0.008f, 0.05f), 14.0f);
    // Trigger guard and trigger.
    const float gy = d.bore - sh * 0.5f - 0.035f, gz = d.tip - len * 0.62f;
    box(g.of(Metal), Vec3(0, gy - 0.012f, gz), Vec3(0.007f, 0.005f, 0.05f));
    box(g.of(Metal), Vec3(0, gy, gz + 0.024f), Vec3(0.007f, 0.03f, 0.005f));
    box(g.of(Metal), Vec3(0, gy + 0.002f, gz - 0.005f), Vec3(0.004f, 0.018f, 0.005f), -15.0f);
    box(g.of(Metal), Vec3(0, top - 0.004f, d.tip - len - 0.006f), Vec3(0.01f, 0.014f, 0.01f), -25.0f);  // hammer
}

void revolver(Gun& g, const Dims& d) {
    const float drum_z = d.tip - 0.2f;
    cyl(g.of(Metal), Vec3(0, d.bore, d.tip - 0.075f), 0.009f, 0.15f);                 // barrel
    box(g.of(Metal), Vec3(0, d.bore + 0.011f, d.tip - 0.075f), Vec3(0.008f, 0.008f, 0.15f));  // top rib
    box(g.of(Metal), Vec3(0, d.bore - 0.012f, d.tip - 0.06f), Vec3(0.012f, 0.012f, 0.1f));    // ejector shroud
    box(g.of(Painted), Vec3(0, d.bore - 0.004f, drum_z), Vec3(0.03f, 0.05f, 0.07f));          // frame
    // The pivot lies on the drum's own axis, 0.006 below the bore, so a turn about Z spins the
    // drum in place. The drum's radius of 0.021 exceeds the frame's half width of 0.015, which
    // leaves it showing at the sides.
    Part& drum = g.moving("Cylinder", Metal, Vec3(0, d.bore - 0.006f, drum_z));
    cyl(drum, Place{Vec3(0, d.bore - 0.006f, drum_z)}, 0.021f, 0.021f, 0.048f, 6);
    for (int i = 0; i < 6; ++i) {
        // The extra 30 degrees puts the ribs on the flats of the six-sided drum, whose corners are
        // at multiples of 60. A flat is 0.021 * cos(30) = 0.018 from the axis, which is where the
        // inner face of the rib at 90 degrees lies.
        const float a = static_cast<float>(i) * kPi / 3.0f + kPi / 6.0f;
        box(drum, Vec3(std::cos(a) * 0.021f, d.bore - 0.006f + std::sin(a) * 0.021f, drum_z), Vec3(0.006f, 0.006f, 0.044f));
    }
    box(g.of(Metal), Vec3(0, d.bore + 0.018f, drum_z - 0.045f), Vec3(0.008f, 0.02f, 0.012f), -30.0f);  // hammer
    box(g.of(Grip), Vec3(0, d.bore - 0.06f, drum_z - 0.055f), Vec3(0.032f, 0.09f, 0.038f), 22.0f);
    g.grip = Vec3(0, d.bore - 0.055f, drum_z - 0.055f);
    g.support = g.grip + Vec3(-0.032f, -0.012f, 0.006f);
    box(g.of(Metal), Vec3(0, d.bore - 0.04f, drum_z - 0.005f), Vec3(0.006f, 0.005f, 0.04f));
    box(g.of(Metal), Vec3(0, d.bore - 0.033f, drum_z + 0.005f), Vec3(0.004f, 0.016f, 0.004f), -15.0f);
    box(g.of(Metal), Vec3(0, d.bore + 0.017f, d.tip - 0.006f), Vec3(0.003f, 0.008f, 0.01f));
    // The front blade is 0.008 high and centred at bore + 0.017, so its top and the line of sight
    // are both at bore + 0.021.
    g.sight = Vec3(0, d.bore + 0.021f, d.tip);
    g.muzzle = Vec3(0, d.bore, d.tip + 0.002f);
}

// Long guns share a receiver at the bore, a pistol grip and a stock; the rest differs.
struct Rifle {
    // Defaults describe a plain rifle, and build() overrides what differs. Lengths are in metres,
    // and receiver_len must stay below 0.88 of the gun's length, or nothing is left for the
    // barrel.
    float receiver_len = 0.28f, receiver_h = 0.06f, width = 0.04f;
    float stock_len = 0.26f, stock_drop = 0.02f;
    // At most one stock is built: rifle() tests thumbhole, then skeleton_stock, then wood_stock,
    // and otherwise makes the standard stock if stock_len is above 0. The wood_stock flag also
    // selects the wooden handguard and its gas tube unless pump is set.
    bool wood_stock = false, skeleton_stock = false, thumbhole = false;
    float barrel_r = 0.011f;
    float handguard_len = 0.22f, handguard_r = 0.024f;
    bool quad_rail = false, top_rail = false, carry_handle = false;
    // mag_curve is the total bend in degrees, where 0 gives a single straight box. mag_z is the
    // distance from the receiver's middle forward to the magazine, and mag_h of 0 means no
    // magazine unless drum_box is set.
    float mag_h = 0.12f, mag_curve = 0.0f, mag_z = 0.06f;
    bool drum_box = false, bipod = false, scope = false, bolt = false, pump = false, tube = false;
};

void rifle(Gun& g, const Dims& d, const Rifle& r) {
    // With the tip at 0.75 of the length, the receiver's back is at -0.13 of it. For a length of
    // 0.8 the tip is at 0.6, the back at -0.104 and the front of a 0.28 receiver at 0.176, which
    // leaves 0.424 of barrel.
    const float rear = d.tip - d.L * 0.88f;  // back of the receiver
    const float rec_front = rear + r.receiver_len;
    // Puts the receiver's centre a quarter of its height below the bore, so the barrel enters
    // three quarters of the way up.
    const float rec_y = d.bore - r.receiver_h * 0.25f;
    box(g.of(Painted), Vec3(0, rec_y, (rear + rec_front) * 0.5f), Vec3(r.width, r.receiver_h, r.receiver_len));
    box(g.of(Metal), Vec3(0, rec_y + r.receiver_h * 0.5f + 0.003f, (rear + rec_front) * 0.5f),
        Vec3(r.width * 0.8f, 0.006f, r.receiver_len * 0.96f));
    // Barrel from the receiver to the muzzle, a muzzle device on the end.
    const float barrel_len = d.tip - rec_front;
    cyl(g.of(Metal), Vec3(0, d.bore, rec_front + barrel_len * 0.5f), r.barrel_r, barrel_len);
    cyl(g.of(Metal), Vec3(0, d.bore, d.tip - 0.02f), r.barrel_r * 1.5f, 0.04f, 8);
    // A little ahead of the muzzle device, whose front face is at the tip, so the node is not
    // inside the metal.
    g.muzzle = Vec3(0, d.bore, d.tip + 0.002f);
    g.has_port = true;
    // A bolt-action gun ejects 0.04 ahead of its bolt handle; the others eject 0.38 of the
    // receiver's length behind its front.
    g.port = r.bolt ? Vec3(r.width * 0.5f, d.bore + 0.008f, rear + 0.1f)
                    : Vec3(r.width * 0.5f, rec_y + r.receiver_h * 0.15f, rec_front - r.receiver_len * 0.38f);
    // Handguard round the barrel's back part.
    const Vec3 hg(0, d.bore - 0.004f, rec_front + r.handguard_len * 0.5f);
    if (r.pump) {
        Part& pump = g.moving("Pump", Painted, hg);
        // Six rings 0.018 apart, from 0.06 to 0.15 ahead of the receiver, over a slightly thinner
        // core centred at their mean, 0.105. They share the height of the magazine tube, bore -
        // 0.024, so the pump can slide along it.
        for (int i = 0; i < 6; ++i)
            cyl(pump, Vec3(0, d.bore - 0.024f, rec_front + 0.06f + static_cast<float>(i) * 0.018f), r.handguard_r * 1.05f, 0.014f, 12);
        cyl(pump, Vec3(0, d.bore - 0.024f, rec_front + 0.105f), r.handguard_r * 0.95f, 0.11f, 12);
    } else if (r.wood_stock) {
        cyl(g.of(Painted), Place{hg + Vec3(0, -0.004f, 0)}, r.handguard_r, r.handguard_r * 0.85f, r.handguard_len, 10);
        cyl(g.of(Metal), Vec3(0, d.bore + 0.018f, hg.z), 0.007f, r.handguard_len * 0.9f, 8);  // gas tube
    } else if (r.quad_rail) {
        box(g.of(Painted), hg, Vec3(r.handguard_r * 2.0f, r.handguard_r * 2.0f, r.handguard_len));
        // One rail on each face: even i lie at the sides and are thin in X, odd i lie above and
        // below and are thin in Y. That is what the swapped 0.006 and 0.012 are for.
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * kPi * 0.5f;
            box(g.of(Metal), hg + Vec3(std::cos(a), std::sin(a), 0) * (r.handguard_r + 0.003f),
                Vec3(i % 2 ? 0.012f : 0.006f, i % 2 ? 0.006f : 0.012f, r.handguard_len * 0.95f));
        }
    } else if (r.handguard_len > 0.0f) {
        cyl(g.of(Painted), Place{hg}, r.handguard_r, r.handguard_r, r.handguard_len, 10);
    }
    // Runs from the receiver to 0.05 short of the tip, so the barrel sticks out beyond the tube.
    if (r.tube) cyl(g.of(Metal), Vec3(0, d.bore - 0.024f, rec_front + (d.tip - rec_front - 0.05f) * 0.5f), 0.011f,
                    d.tip - rec_front - 0.05f);
    // Top: a rail, a carry handle, or a scope.
    if (r.top_rail || r.carry_handle) {
        const float y = rec_y + r.receiver_h * 0.5f + 0.008f;
        // A rail covers the handguard too, while a carry handle's base stops at the receiver.
        const float end = r.top_rail ? rec_front + r.handguard_len : rec_front;
        box(g.of(Metal), Vec3(0, y, (rear + end) * 0.5f), Vec3(0.016f, 0.01f, end - rear));
        // Ridges every 0.012 from 0.01 ahead of the back: with the carbine's 0.28 receiver that is
        // 23 of them, the last at 0.274.
        for (float z = rear + 0.01f; z < end; z += 0.012f) box(g.of(Metal), Vec3(0, y + 0.005f, z), Vec3(0.02f, 0.004f, 0.005f));
        if (r.carry_handle) {
            box(g.of(Painted), Vec3(0, y + 0.03f, (rear + rec_front) * 0.5f), Vec3(0.014f, 0.012f, r.receiver_len * 0.6f));
            box(g.of(Painted), Vec3(0, y + 0.015f, rear + 0.04f), Vec3(0.012f, 0.03f, 0.02f));
            box(g.of(Painted), Vec3(0, y + 0.015f, rec_front - 0.04f), Vec3(0.012f, 0.03f, 0.02f));
        }
    }
    if (!r.scope) box(g.of(Metal), Vec3(0, d.bore + 0.03f, d.tip - 0.08f), Vec3(0.004f, 0.035f, 0.01f), -10.0f);  // front post
    {
        // Height of the highest thing in the way of the eye over the receiver: its top plate, then
        // 0.012 for the rail and 0.03 more for a carry handle.
        float top = rec_y + r.receiver_h * 0.5f + 0.006f;
        if (r.top_rail || r.carry_handle) top += 0.012f;
        if (r.carry_handle) top += 0.03f;
        // The front post reaches about bore + 0.047, so that is the lowest line of sight. With a
        // 0.06 receiver and no rail, top + 0.01 is bore + 0.031 and the post decides; with the
        // carry handle it is bore + 0.073, which clears the handle.
        g.sight = Vec3(0, std::max(d.bore + 0.047f, top + 0.01f), d.tip);
    }
    if (r.scope) {
        const float sy = d.bore + r.receiver_h + 0.025f, sz = (rear + rec_front) * 0.5f + 0.02f;
        // Replaces the line of sight set above, which ignores the scope, so this block has to come
        // after it. The point is the middle of the scope's axis, not the muzzle end.
        g.sight = Vec3(0, sy, sz);
        cyl(g.of(Painted), Vec3(0, sy, sz), 0.016f, 0.2f);
        // The pieces meet end to end: the tube spans sz - 0.1 to sz + 0.1, the front bell goes on
        // to sz + 0.16 and the eyepiece back to sz - 0.14. The glass discs sit just outside those
        // ends, since inside they would be hidden by the caps.
        cyl(g.of(Painted), Place{Vec3(0, sy, sz + 0.13f)}, 0.016f, 0.026f, 0.06f);
        cyl(g.of(Painted), Place{Vec3(0, sy, sz - 0.12f)}, 0.022f, 0.016f, 0.04f);
        cyl(g.of(Glass), Vec3(0, sy, sz + 0.161f), 0.024f, 0.002f);
        cyl(g.of(Glass), Vec3(0, sy, sz - 0.141f), 0.02f, 0.002f);
        cyl_y(g.of(Metal), Vec3(0, sy + 0.02f, sz), 0.008f, 0.02f);  // turret
        cyl_x(g.of(Metal), Vec3(0.02f, sy, sz), 0.008f, 0.02f);
        box(g.of(Metal), Vec3(0, sy - 0.02f, sz - 0.05f), Vec3(0.01f, 0.02f, 0.014f));
        box(g.of(Metal), Vec3(0, sy - 0.02f, sz + 0.05f), Vec3(0.01f, 0.02f, 0.014f));
    }
    if (r.bolt) {
        // The handle starts at the receiver's side and ends in a knob 0.042 out. A gun with
        // neither bolt nor pump gets a small charging handle under the same part name, and a pump
        // gun gets no Bolt part.
        Part& bolt = g.moving("Bolt", Metal, Vec3(r.width * 0.5f, d.bore, rear + 0.06f));
        cyl_x(bolt, Vec3(r.width * 0.5f + 0.02f, d.bore, rear + 0.06f), 0.004f, 0.04f, 8);
        cyl(bolt, Place{Vec3(r.width * 0.5f + 0.042f, d.bore, rear + 0.06f)}, 0.009f, 0.009f, 0.01f, 10);
    } else if (!r.pump) {
        Part& bolt = g.moving("Bolt", Metal, Vec3(r.width * 0.5f, rec_y + 0.01f, rec_front - 0.05f));
        box(bolt, Vec3(r.width * 0.5f + 0.006f, rec_y + 0.01f, rec_front - 0.05f), Vec3(0.012f, 0.008f, 0.008f));
    }
    // Magazine ahead of the grip (curved by leaning each piece further), or a box.
    const Vec3 mag_at(0, rec_y - r.receiver_h * 0.5f, rear + r.receiver_len * 0.5f + r.mag_z);
    // Made even when nothing is put in it. With mag_h 0 and no drum box the part stays empty, and
    // to_model() leaves it out of the model.
    Part& mag = g.moving("Magazine", Metal, mag_at);
    if (r.drum_box) {
        box(mag, mag_at + Vec3(-0.01f, -0.05f, 0), Vec3(0.07f, 0.09f, 0.1f));
        box(mag, mag_at + Vec3(-0.01f, -0.005f, 0), Vec3(0.05f, 0.01f, 0.06f));
    } else if (r.mag_h > 0.0f) {
        // A curve is approximated by four straight boxes, each starting where the last one ended.
        const int pieces = r.mag_curve > 0.0f ? 4 : 1;
        Vec3 p = mag_at;
        for (int i = 0; i < pieces; ++i) {
            // The lean at the middle of the piece. A curve of 36 degrees gives 4.5, 13.5, 22.5 and
            // 31.5, so the magazine leaves the receiver nearly straight and bends more the further
            // down it goes.
            const float lean = r.mag_curve * (static_cast<float>(i) + 0.5f) / static_cast<float>(pieces);
            const float ph = r.mag_h / static_cast<float>(pieces);
            // The lean is negated so that the lower end goes forward. The step is the piece's full
            // height along its own axis, and the box is centred halfway along it.
            const Vec3 step = Place{Vec3(0), -lean}.dir(Vec3(0, -ph, 0));
            // 2 percent taller than its step, so that neighbouring pieces overlap and no gap shows
            // at the bends.
            box(mag, Place{p + step * 0.5f, -lean}, Vec3(r.width * 0.7f, ph * 1.02f, 0.04f));
            p += step;
        }
    }
    // Pistol grip and trigger guard behind the magazine.
    const float gz = mag_at.z - 0.075f;
    g.grip = Vec3(0, rec_y - r.receiver_h * 0.5f - 0.04f, gz - 0.015f);
    // Where the other hand goes: the middle of the pump (the same 0.105 as its rings), the middle
    // of the handguard, or, with neither, under the fore-end 0.12 ahead of the receiver. Keep it
    // in step with the parts, as arms() builds the hand from it.
    g.support = r.pump || r.handguard_len > 0.0f ? Vec3(0, d.bore - (r.pump ? 0.03f : 0.018f), rec_front + (r.pump ? 0.105f : r.handguard_len * 0.5f))
                                                 : Vec3(0, rec_y - 0.045f, rec_front + 0.12f);
    box(g.of(Grip), Vec3(0, rec_y - r.receiver_h * 0.5f - 0.045f, gz - 0.015f), Vec3(r.width * 0.85f, 0.09f, 0.035f), 18.0f);
    box(g.of(Metal), Vec3(0, rec_y - r.receiver_h * 0.5f - 0.022f, gz + 0.03f), Vec3(0.006f, 0.005f, 0.055f));
    box(g.of(Metal), Vec3(0, rec_y - r.receiver_h * 0.5f - 0.012f, gz + 0.02f), Vec3(0.004f, 0.016f, 0.005f), -15.0f);
    // Stock behind the receiver.
    const float sy = rec_y - r.stock_drop;
    if (r.thumbhole) {
        slab(g.of(Painted), {{rear, sy + 0.025f}, {rear - r.stock_len, sy + 0.02f}, {rear - r.stock_len, sy - 0.09f}, {rear - 0.05f, sy - 0.06f}, {rear, sy - 0.02f}},
             r.width);
        box(g.of(Grip), Vec3(0, sy - 0.07f, rear - r.stock_len + 0.006f), Vec3(r.width * 1.1f, 0.03f, 0.012f));
        // The fore-end, which stands in for a handguard on the thumbhole stock: it runs 0.3 ahead
        // of the receiver, below the barrel.
        slab(g.of(Painted), {{rear, rec_y - 0.02f}, {rec_front + 0.3f, rec_y - 0.012f}, {rec_front + 0.3f, rec_y - 0.04f}, {rear, rec_y - 0.05f}},
             r.width * 1.15f);
    } else if (r.skeleton_stock) {
        cyl(g.of(Metal), Vec3(0.012f, sy + 0.012f, rear - r.stock_len * 0.5f), 0.004f, r.stock_len, 8);
        cyl(g.of(Metal), Vec3(-0.012f, sy + 0.012f, rear - r.stock_len * 0.5f), 0.004f, r.stock_len, 8);
        box(g.of(Grip), Vec3(0, sy - 0.005f, rear - r.stock_len), Vec3(r.width * 1.1f, 0.06f, 0.012f));
    } else if (r.wood_stock) {
        slab(g.of(Painted), {{rear, sy + 0.018f}, {rear - r.stock_len, sy - 0.005f}, {rear - r.stock_len, sy - 0.075f}, {rear, sy - 0.022f}},
             r.width * 0.95f);
        box(g.of(Metal), Vec3(0, sy - 0.04f, rear - r.stock_len - 0.004f), Vec3(r.width, 0.07f, 0.008f));
    } else if (r.stock_len > 0.0f) {
        cyl(g.of(Metal), Vec3(0, sy + 0.01f, rear - r.stock_len * 0.4f), 0.012f, r.stock_len * 0.8f, 10);  // buffer tube
        slab(g.of(Painted), {{rear - r.stock_len * 0.45f, sy + 0.025f}, {rear - r.stock_len, sy + 0.025f}, {rear - r.stock_len, sy - 0.05f},
                             {rear - r.stock_len * 0.55f, sy - 0.015f}},
             r.width * 1.05f);
    }
    if (r.bipod) {
        const float bz = d.tip - 0.14f;
        // The legs are 0.1 long and tilted 25 degrees, so their tops lie 0.05 * cos(25) = 0.045
        // above their centres. That is bore - 0.015, the height of this pivot, and their feet
        // point backwards.
        cyl_x(g.of(Metal), Vec3(0, d.bore - 0.015f, bz), 0.008f, 0.03f, 8);
        cyl_y(g.of(Metal), Vec3(0.014f, d.bore - 0.06f, bz - 0.03f), 0.004f, 0.1f, 6, 25.0f);
        cyl_y(g.of(Metal), Vec3(-0.014f, d.bore - 0.06f, bz - 0.03f), 0.004f, 0.1f, 6, 25.0f);
    }
}

void knife(Gun& g, const Dims& d) {
    // Blade along +Z with a clipped point, guard, handle with rings, pommel.
    const float y = d.bore;
    // The knife has fixed dimensions with the guard near z = 0, the blade ahead and the handle
    // behind. It takes just the bore height from the table and does not use the tip.
    slab(g.of(Metal), {{0.0f, y + 0.012f}, {0.13f, y + 0.012f}, {0.175f, y}, {0.16f, y - 0.008f}, {0.0f, y - 0.018f}}, 0.005f);
    slab(g.of(Metal), {{0.01f, y + 0.012f}, {0.1f, y + 0.012f}, {0.1f, y + 0.015f}, {0.01f, y + 0.015f}}, 0.003f);  // spine
    box(g.of(Metal), Vec3(0, y - 0.003f, -0.004f), Vec3(0.014f, 0.05f, 0.008f));
    Part& handle = g.of(Painted);
    cyl(handle, Place{Vec3(0, y - 0.003f, -0.06f)}, 0.013f, 0.011f, 0.1f, 10);
    // The rings' radius of 0.0135 is a little more than the handle's widest 0.013, which keeps
    // them visible along the taper.
    for (int i = 0; i < 4; ++i) cyl(g.of(Grip), Vec3(0, y - 0.003f, -0.025f - static_cast<float>(i) * 0.022f), 0.0135f, 0.005f, 10);
    cyl(g.of(Metal), Place{Vec3(0, y - 0.003f, -0.115f)}, 0.014f, 0.011f, 0.012f, 10);
    g.grip = Vec3(0, y - 0.003f, -0.06f);
    g.two_hands = false;
    g.has_sight = false;
    g.has_muzzle = false;
}

void crossbow(Gun& g, const Dims& d) {
    const float y = d.bore;
    // Stock with a drop, the rail, the bow's limbs swept forward, the string and a loaded bolt.
    slab(g.of(Painted), {{0.3f, y - 0.005f}, {-0.1f, y - 0.005f}, {-0.1f, y - 0.03f}, {0.3f, y - 0.025f}}, 0.03f);
    slab(g.of(Painted), {{-0.1f, y - 0.005f}, {-0.32f, y - 0.03f}, {-0.32f, y - 0.1f}, {-0.1f, y - 0.045f}}, 0.034f);
    box(g.of(Grip), Vec3(0, y - 0.06f, -0.03f), Vec3(0.028f, 0.08f, 0.035f), 15.0f);
    g.grip = Vec3(0, y - 0.055f, -0.03f);
    g.support = Vec3(0, y - 0.02f, 0.16f);
    g.sight = Vec3(0, y + 0.04f, 0.0f);
    g.has_muzzle = false;
    box(g.of(Metal), Vec3(0, y - 0.03f, 0.015f), Vec3(0.005f, 0.004f, 0.05f));
    // The bow's head and limbs hang on the tip and so move with the table's length, while the
    // stock, latch and bolt stay at fixed places. The string below is measured between the two, so
    // it follows.
    const float bz = d.tip - 0.03f;
    box(g.of(Metal), Vec3(0, y - 0.012f, bz), Vec3(0.06f, 0.03f, 0.04f));
    for (float side : {-1.0f, 1.0f}) {
        // The limb is long in X, and a yaw of side * 16 puts its outer end behind its inner one on
        // both sides. The steeper outer piece continues it and ends near x = 0.264, bz - 0.101,
        // which is where the string's tip is set.
        box(g.of(Painted), Place{Vec3(side * 0.13f, y - 0.012f, bz - 0.03f), 0.0f, side * 16.0f}, Vec3(0.22f, 0.016f, 0.018f));
        box(g.of(Painted), Place{Vec3(side * 0.245f, y - 0.012f, bz - 0.085f), 0.0f, side * 40.0f}, Vec3(0.05f, 0.014f, 0.014f));
        // String from the limb's tip back to the latch.
        const Vec3 tip(side * 0.262f, y - 0.012f, bz - 0.1f), latch(0, y - 0.001f, 0.02f);
        const Vec3 mid = (tip + latch) * 0.5f, e = latch - tip;
        // The yaw turns the box's Z axis to the direction from tip to latch. The 0.011 difference
        // in height is not turned into a tilt, so the string lies level at the mean height.
        box(g.of(Grip), Place{mid, 0.0f, glm::degrees(std::atan2(e.x, e.z))}, Vec3(0.002f, 0.002f, glm::length(e)));
    }
    box(g.of(Metal), Vec3(0, y + 0.005f, 0.02f), Vec3(0.02f, 0.012f, 0.02f));  // latch
    Part& arrow = g.moving("Arrow", Metal, Vec3(0, y + 0.004f, 0.16f));
    cyl(arrow, Vec3(0, y + 0.004f, 0.16f), 0.0035f, 0.32f, 6);
    // The front radius of 0 makes a point. It is 0.03 long and centred at 0.335, so it starts at
    // 0.32, where the shaft ends.
    cyl(arrow, Place{Vec3(0, y + 0.004f, 0.335f)}, 0.006f, 0.0f, 0.03f, 6);
    for (int i = 0; i < 3; ++i) {
        const float a = static_cast<float>(i) * 2.0f * kPi / 3.0f;
        // Boxes are not rolled here, so the fin is widened along X and Y by how far it points that
        // way. At 0 degrees it is 0.010 by 0.002, at 120 degrees about 0.006 by 0.009.
        box(arrow, Vec3(std::cos(a) * 0.006f, y + 0.004f + std::sin(a) * 0.006f, 0.03f), Vec3(0.002f + std::abs(std::cos(a)) * 0.008f, 0.002f + std::abs(std::sin(a)) * 0.008f, 0.04f));
    }
    cyl(g.of(Painted), Vec3(0, y + 0.04f, -0.05f), 0.012f, 0.11f);  // small scope
    cyl(g.of(Glass), Vec3(0, y + 0.04f, 0.006f), 0.012f, 0.002f);
    box(g.of(Metal), Vec3(0, y + 0.022f, -0.05f), Vec3(0.008f, 0.02f, 0.04f));
}

void launcher(Gun& g, const Dims& d) {
    const float y = d.bore;
    cyl(g.of(Metal), Vec3(0, y, d.tip - 0.12f), 0.025f, 0.24f);           // fat barrel
    cyl(g.of(Metal), Vec3(0, y, d.tip - 0.01f), 0.029f, 0.02f);
    g.muzzle = Vec3(0, y, d.tip + 0.002f);
    box(g.of(Painted), Vec3(0, y + 0.028f, d.tip - 0.12f), Vec3(0.012f, 0.012f, 0.2f));  // top rail
    const float drum_z = d.tip - 0.31f;
    // The pivot is on the drum's axis, which lies 0.03 below the barrel's, so the drum turns in
    // place about its own middle.
    Part& drum = g.moving("Cylinder", Painted, Vec3(0, y - 0.03f, drum_z));
    cyl(drum, Place{Vec3(0, y - 0.03f, drum_z)}, 0.06f, 0.06f, 0.12f, 6);
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * kPi / 3.0f;
        // Discs for the chambers, centred in the directions of the six-sided drum's corners. The
        // drum's front face is at drum_z + 0.06 and a disc spans 0.0595 to 0.0625, so it is sunk
        // slightly and does not flicker against that face.
        cyl(drum, Vec3(std::cos(a) * 0.04f, y - 0.03f + std::sin(a) * 0.04f, drum_z + 0.061f), 0.018f, 0.003f, 10);
    }
    box(g.of(Metal), Vec3(0, y - 0.03f, drum_z - 0.075f), Vec3(0.05f, 0.1f, 0.03f));
    box(g.of(Metal), Vec3(0, y - 0.03f, drum_z + 0.075f), Vec3(0.04f, 0.08f, 0.03f));
    box(g.of(Grip), Vec3(0, y - 0.12f, drum_z - 0.1f), Vec3(0.03f, 0.09f, 0.036f), 18.0f);
    box(g.of(Grip), Vec3(0, y - 0.06f, d.tip - 0.1f), Vec3(0.026f, 0.07f, 0.03f), -8.0f);  // front grip
    g.grip = Vec3(0, y - 0.115f, drum_z - 0.1f);
    // The ladder sight is 0.05 high and centred at y + 0.045, so the line of sight runs over its
    // top at y + 0.07.
    g.sight = Vec3(0, y + 0.07f, drum_z + 0.03f);
    g.support = Vec3(0, y - 0.06f, d.tip - 0.1f);
    cyl(g.of(Metal), Vec3(0, y - 0.02f, drum_z - 0.2f), 0.012f, 0.2f, 10);
    slab(g.of(Painted), {{drum_z - 0.2f, y + 0.0f}, {drum_z - 0.33f, y + 0.0f}, {drum_z - 0.33f, y - 0.09f}, {drum_z - 0.24f, y - 0.05f}}, 0.04f);
    box(g.of(Metal), Vec3(0.03f, y + 0.045f, drum_z + 0.03f), Vec3(0.008f, 0.05f, 0.03f));  // ladder sight
}

// The hero's hands on the grips and forearms running back out of view (the game hides
// them in the menus). Elbows sit where a first-person view keeps them: low and outside.
void limb(Part& p, Vec3 from, Vec3 to, float r1, float r2) {
    // Builds a tapering cylinder with radius r1 at `from` and r2 at `to`. The two points must
    // differ, since the direction is divided by their distance.
    const Vec3 e = to - from;
    const float len = glm::length(e);
    const Vec3 dir = e / len;
    // Tilting +Z by an angle gives it a height of minus the sine, hence asin(-dir.y); the yaw then
    // turns it to the direction's heading. For a limb going straight back and level, tilt is 0 and
    // yaw is 180.
    const Place at{(from + to) * 0.5f, glm::degrees(std::asin(-dir.y)), glm::degrees(std::atan2(dir.x, dir.z))};
    cyl(p, at, r1, r2, len, 10);
}
void hand(Gun& g, Vec3 at, float side, Vec3 toward) {
    Part& skin = g.of(Skin);
    // `toward` is the vector from the elbow to the hand. Just its heading is used, so the hand
    // turns with the forearm but keeps its own tilt.
    const float yaw = glm::degrees(std::atan2(toward.x, toward.z));
    // `side` is 1 for the firing hand and -1 for the other, and mirrors the offsets across X, so
    // both hands come from the same three boxes.
    box(skin, Place{at + Vec3(side * 0.004f, 0, 0), 12.0f, yaw}, Vec3(0.05f, 0.085f, 0.07f));        // palm round the grip
    box(skin, Place{at + Vec3(-side * 0.018f, -0.01f, 0.03f), 12.0f, yaw}, Vec3(0.016f, 0.07f, 0.03f));  // fingers
    box(skin, Place{at + Vec3(side * 0.026f, 0.03f, 0.015f), -20.0f, yaw}, Vec3(0.015f, 0.018f, 0.045f));  // thumb
}
void arms(Gun& g, bool pistol) {
    // The elbows are fixed in gun coordinates, whatever the gun. A short gun brings the second
    // elbow in and back to mirror the first in Z, because that hand is then at the grip and not
    // out on a handguard.
    const Vec3 right_elbow(0.09f, -0.2f, -0.36f), left_elbow(pistol ? -0.2f : -0.3f, -0.2f, pistol ? -0.36f : -0.24f);
    // The wrist is derived from the grip the builder has set, so arms() has to run after the gun's
    // own builder.
    const Vec3 rw = g.grip + Vec3(0.012f, -0.045f, -0.03f);
    hand(g, g.grip, 1.0f, g.grip - right_elbow);
    limb(g.of(Sleeve), rw, right_elbow, 0.03f, 0.042f);
    limb(g.of(Sleeve), right_elbow, right_elbow + glm::normalize(right_elbow - rw) * 0.35f, 0.045f, 0.05f);
    box(g.of(Skin), Place{rw + glm::normalize(right_elbow - rw) * 0.01f, 0, 0}, Vec3(0.04f, 0.035f, 0.03f));  // wrist
    if (!g.two_hands) return;
    const Vec3 lw = g.support + Vec3(-0.02f, -0.04f, -0.03f);
    hand(g, g.support + Vec3(-0.01f, -0.01f, 0), -1.0f, g.support - left_elbow);
    limb(g.of(Sleeve), lw, left_elbow, 0.03f, 0.042f);
    limb(g.of(Sleeve), left_elbow, left_elbow + glm::normalize(left_elbow - lw) * 0.35f, 0.045f, 0.05f);
}

// Chooses a builder from the row and then adds the arms. `size` is required, and a missing one
// throws and ends the run through main(); kind, sniper and projectiles have defaults. The tests go
// from specific to general, so their order matters.
Gun build(const std::string& name, const nlohmann::json& row) {
    const auto size = row.at("size");
    Dims d{size[2].get<float>(), size[1].get<float>(), size[0].get<float>(), 0, 0};
    // Bore and tip place everything else along the gun. A size of [0.05, 0.2, 0.8] gives a bore at
    // 0.04 and a tip at 0.6.
    d.bore = d.H * 0.2f;
    d.tip = d.L * 0.75f;
    const std::string kind = row.value("kind", std::string("gun"));
    const bool sniper = row.value("sniper", false);
    const int shot = row.value("projectiles", 1);
    // A case-sensitive search anywhere in the gun's name. The shapes thus depend on the table's
    // spelling, and a renamed gun can fall into another branch.
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    Gun g;
    if (kind == "knife") {
        knife(g, d);
    } else if (kind == "crossbow") {
        crossbow(g, d);
    } else if (kind == "launcher") {
        launcher(g, d);
    } else if (has("Revolver")) {
        // Tested before the length, since a revolver shorter than 0.3 would otherwise be built as
        // a pistol with a slide.
        revolver(g, d);
    } else if (d.L < 0.3f) {
        pistol(g, d, has("Eagle"));
    } else {
        Rifle r;
        // The sniper flag outranks the name and the projectile count. Its handguard_len of 0
        // leaves the barrel bare above the fore-end that comes with the thumbhole stock.
        if (sniper) {
            r.receiver_len = 0.22f; r.scope = true; r.bolt = true; r.thumbhole = true; r.bipod = true; r.barrel_r = 0.013f; r.receiver_h = 0.055f;
            r.handguard_len = 0.0f; r.mag_h = 0.05f; r.stock_len = 0.26f;
        } else if (shot > 1 && has("Auto")) {
            r.receiver_len = 0.26f; r.receiver_h = 0.06f; r.width = 0.04f; r.barrel_r = 0.012f; r.quad_rail = false;
            r.handguard_len = 0.2f; r.handguard_r = 0.024f; r.mag_h = 0.1f; r.top_rail = true; r.stock_len = 0.22f;
            r.tube = false;
        } else if (shot > 1) {
            // Reached by guns with several projectiles whose name lacks "Auto"; the branch above
            // has already taken the others. The magazine is switched off because the tube under
            // the barrel takes its place.
            r.receiver_len = 0.2f; r.receiver_h = 0.055f; r.barrel_r = 0.013f; r.pump = true; r.tube = true; r.wood_stock = true;
            r.handguard_len = 0.0f; r.mag_h = 0.0f; r.handguard_r = 0.026f; r.stock_len = 0.28f;
        } else if (has("M249") || has("Machine")) {
            r.receiver_len = 0.3f; r.receiver_h = 0.065f; r.width = 0.05f; r.drum_box = true; r.bipod = true; r.top_rail = true;
            r.handguard_len = 0.16f; r.handguard_r = 0.026f; r.quad_rail = true; r.skeleton_stock = false; r.stock_len = 0.22f;
            r.barrel_r = 0.011f;
        } else if (has("AK")) {
            r.wood_stock = true; r.mag_curve = 36.0f; r.mag_h = 0.15f; r.handguard_len = 0.2f; r.handguard_r = 0.026f; r.stock_len = 0.25f;
        } else if (has("SCAR")) {
            r.receiver_h = 0.055f; r.top_rail = true; r.quad_rail = true; r.handguard_r = 0.026f; r.receiver_h = 0.065f; r.width = 0.044f; r.skeleton_stock = false;
            r.mag_h = 0.11f; r.mag_curve = 8.0f; r.stock_len = 0.22f;
        } else if (d.L < 0.5f) {  // sub-machine gun
            // The length is tried after the names, so a short gun with one of the names above
            // keeps that shape.
            r.receiver_len = 0.2f; r.receiver_h = 0.05f; r.width = 0.036f; r.handguard_len = 0.12f; r.handguard_r = 0.024f;
            r.mag_h = 0.13f; r.mag_curve = 20.0f; r.mag_z = 0.035f; r.skeleton_stock = true; r.stock_len = 0.16f; r.barrel_r = 0.009f;
        } else {  // carbine
            r.carry_handle = true; r.quad_rail = true; r.mag_h = 0.13f; r.mag_curve = 10.0f; r.stock_len = 0.22f;
        }
        rifle(g, d, r);
    }
    // The flag depends on length alone, so it is also true for a knife or another kind under 0.3,
    // which then gets the closer elbow if it is held with two hands.
    arms(g, d.L < 0.3f);
    return g;
}

// ---------------------------------------------------------------- normal maps
// Relief painted as a height field in texture space and turned into a glTF normal map
// (RGB = XYZ * 0.5 + 0.5, +X along the columns, +Y up the image). Every field tiles, since
// the tiled materials repeat across the gun.
constexpr int kNormalTex = 256;

float fract(float x) { return x - std::floor(x); }
// 1 on a line at whole multiples of `cells` across [0, 1), falling to 0 at `half` cells away.
float groove(float t, int cells, float half) {
    // Distance to the nearest line, in cells. With t = 0.26 and 4 cells the position is 1.04, so d
    // is 0.04, and a `half` of 0.05 gives 1 - 0.8 = 0.2.
    const float f = fract(t * static_cast<float>(cells));
    const float d = std::min(f, 1.0f - f);
    return std::clamp(1.0f - d / half, 0.0f, 1.0f);
}

enum class Relief { Panels, Wood, Brushed, Metal, Checkered, Cloth, Leather, Flat };

// `span` is the metres one texture repeat covers on the gun, so seams and cells keep
// their real size on a pistol and on a rifle.
float height(Relief r, float u, float v, float span, std::uint32_t seed) {
    // Rounds to a whole number of cells, because a fraction would break the pattern at the
    // texture's edge. A span of 0.32 gives 2 columns of 0.16 and, from 6.4, 6 rows of 0.05; a very
    // small span still gives 1.
    const auto cells = [&](float metres) { return std::max(1, static_cast<int>(std::lround(span / metres))); };
    const float px = 1.0f / kNormalTex;
    switch (r) {
        case Relief::Panels: {
            // Panels a hand across, each column's seams offset like a bond, some left out.
            const int cu = cells(0.16f), cv = cells(0.05f);
            const float fu = u * static_cast<float>(cu);
            const int col = static_cast<int>(std::floor(fu));
            const float shift = hash01(col, 7, seed);
            const float fv = v * static_cast<float>(cv) + shift;
            // The number of the nearest seam, not of the panel. Texels on both sides of a seam get
            // the same number and so agree on whether it is drawn.
            const int row = static_cast<int>(std::floor(fv + 0.5f));
            // Half widths in cells, at least 1.3 texels, so that a groove cannot slip between two
            // texels when there are many cells.
            const float wu = std::max(1.3f * px * static_cast<float>(cu), 0.02f), wv = std::max(1.3f * px * static_cast<float>(cv), 0.05f);
            const float down = hash01(col, 11, seed) > 0.35f ? groove(u, cu, wu) : 0.0f;
            // The row is wrapped to 0..cv-1 before hashing, negative ones included, so the seam at
            // the bottom edge makes the same choice as the one at the top and the texture tiles.
            const float across = hash01(col, ((row % cv) + cv) % cv, seed + 1u) > 0.45f ? groove(fv / static_cast<float>(cv), cv, wv) : 0.0f;
            // Seams are negative height, cut into the surface. The larger of the two is taken, not
            // the sum, so crossings are no deeper than the lines.
            return -std::max(down, across) + 0.12f * fbm(u, v, 16, seed + 2u);
        }
        case Relief::Wood: {
            // The same formula and seed offset as the wood in pattern(). Both get the same seed
            // from paint_material, so the relief follows the painted rings; change one and the
            // other must follow.
            const float ring = std::sin((v * 40.0f + 6.0f * fbm(u, v, 2, seed + 3u)) * kPi) * 0.5f + 0.5f;
            return 0.5f * ring + 0.35f * tile_noise(u * 4.0f, v * 128.0f, 4, 128, seed + 4u);
        }
        case Relief::Brushed: return 0.6f * tile_noise(u * 4.0f, v * 96.0f, 4, 96, seed + 9u);
        case Relief::Metal: {
            // Brushed steel with a machined groove every couple of centimetres.
            const int cv = cells(0.02f);
            return 0.35f * tile_noise(u * 4.0f, v * 96.0f, 4, 96, seed + 5u) -
                   0.8f * groove(v, cv, std::max(1.2f * px * static_cast<float>(cv), 0.04f));
        }
        case Relief::Checkered: {
            // Diamond checkering (raised pyramids) over a fine stipple.
            const float f = 32.0f;
            // Distances to two families of diagonal lines, each from 0 on a line to 0.5 midway
            // between. The smaller one rises from the edges of a diamond to a point at its centre,
            // which makes the pyramid.
            const float a = std::abs(fract((u + v) * f * 0.5f) - 0.5f), b = std::abs(fract((u - v) * f * 0.5f) - 0.5f);
            return 1.2f * std::min(a, b) + 0.25f * hash01(static_cast<int>(u * kNormalTex), static_cast<int>(v * kNormalTex), seed);
        }
        case Relief::Cloth: {
            // A plain weave: threads one way in one cell, the other way in the next.
            const float f = 48.0f;
            // The number of cells must stay even: the parity then matches where the texture
            // repeats, and the alternation of threads goes on across the edge.
            const int cu = static_cast<int>(std::floor(u * f)), cv = static_cast<int>(std::floor(v * f));
            const float t = ((cu + cv) & 1) ? fract(v * f) : fract(u * f);
            return 0.6f * std::sin(t * kPi) + 0.3f * fbm(u, v, 8, seed + 6u);
        }
        case Relief::Leather: {
            // Decided for each texel on its own, as the coordinates are scaled back to whole texel
            // numbers.
            const float pore = hash01(static_cast<int>(u * kNormalTex), static_cast<int>(v * kNormalTex), seed) > 0.82f ? -0.4f : 0.0f;
            return pore + 0.6f * fbm(u, v, 16, seed + 8u);
        }
        case Relief::Flat: break;
    }
    return 0.0f;
}

// Fills a height field, takes its slopes and packs them as normals into PNG bytes. `strength`
// scales the slopes and so the depth of the relief. Slopes are per texel, so a change of
// kNormalTex would also change how strong the relief looks.
std::vector<std::uint8_t> normal_map(Relief r, float span, float strength, std::uint32_t seed) {
    const int n = kNormalTex;
    std::vector<float> h(static_cast<std::size_t>(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            h[static_cast<std::size_t>(y * n + x)] = height(r, static_cast<float>(x) / n, static_cast<float>(y) / n, span, seed);
    // Wraps both indices, adding n first because -1 % n is negative in C++. The slopes at the
    // borders then use the opposite edge, which keeps the normals seamless.
    auto at = [&](int x, int y) { return h[static_cast<std::size_t>(((y % n + n) % n) * n + ((x % n + n) % n))]; };
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Rows run down the image, the map's +Y up it.
            const float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f, dy = (at(x, y + 1) - at(x, y - 1)) * 0.5f;
            // A rise towards +X tips the normal to -X. The Y term has the opposite sign because dy
            // is measured down the rows. A flat spot gives (0, 0, 1), stored as 128, 128, 255.
            const Vec3 nrm = glm::normalize(Vec3(-dx * strength, dy * strength, 1.0f));
            const std::size_t o = static_cast<std::size_t>((y * n + x) * 4);
            for (int k = 0; k < 3; ++k) px[o + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround((nrm[k] * 0.5f + 0.5f) * 255.0f));
            px[o + 3] = 255;
        }
    return out::png_bytes(n, n, px);
}

// What the pattern of a paint is: the same tests as pattern() makes.
bool is_wood(const std::string& paint, Vec3 colour) {
    const bool named = paint.find("Camo") != std::string::npos || paint.find("Arctic") != std::string::npos ||
                       paint.find("Snow") != std::string::npos || paint.find("Gold") != std::string::npos;
    // A warm and not too dark colour: red above 1.8 times blue and above 0.25. (0.5, 0.3, 0.2)
    // passes, as 0.5 > 0.36, and a grey never does. The name list has to match the tests in
    // pattern(), or wood relief would lie over a painted pattern.
    return !named && colour.r > colour.b * 1.8f && colour.r > 0.25f;
}

// ---------------------------------------------------------------- paints
// A pattern the paint's colour multiplies: by the paint's name (camo, snow, gold) or, for
// a warm factory colour, wood grain.
std::vector<std::uint8_t> pattern(const std::string& paint, Vec3 colour, std::uint32_t seed) {
    // The result is close to white and is multiplied by the material's colour, so the tones here
    // darken the paint and do not replace it. A paint that matches none of the cases keeps plain
    // white with a slight grain.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kTex * kTex * 4));
    const bool camo = paint.find("Camo") != std::string::npos;
    const bool snow = paint.find("Arctic") != std::string::npos || paint.find("Snow") != std::string::npos;
    const bool gold = paint.find("Gold") != std::string::npos;
    const bool wood = is_wood(paint, colour);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const float u = static_cast<float>(x) / kTex, v = static_cast<float>(y) / kTex;
            Vec3 c(1.0f);
            const float grain = 0.93f + 0.07f * hash01(x, y, seed);
            // The first match wins, so a paint with both "Arctic" and "Camo" in its name becomes
            // camo.
            if (camo) {
                const float a = fbm(u, v, 8, seed), b = fbm(u, v, 8, seed + 77u);
                // Two independent noise fields: the first lays the darker patches and the second
                // the light ones where the first leaves room. The next line darkens the cores of
                // the first field's patches, so it must come after this choice.
                c = a > 0.56f ? Vec3(0.62f, 0.56f, 0.5f) : b > 0.55f ? Vec3(1.0f, 0.97f, 0.9f) : Vec3(0.84f, 0.8f, 0.74f);
                if (a > 0.63f) c = Vec3(0.42f, 0.38f, 0.34f);
            } else if (snow) {
                const float a = fbm(u, v, 8, seed + 5u);
                c = a > 0.6f ? Vec3(0.42f, 0.46f, 0.52f) : a > 0.5f ? Vec3(0.68f, 0.72f, 0.78f) : Vec3(1.0f);
            } else if (gold) {
                const float streak = tile_noise(u * 2.0f, v * 64.0f, 64, seed + 9u);
                c = Vec3(0.82f + 0.18f * streak);
            } else if (wood) {
                const float ring = std::sin((v * 40.0f + 6.0f * fbm(u, v, 2, seed + 3u)) * kPi) * 0.5f + 0.5f;
                c = Vec3(0.78f + 0.22f * ring);
            }
            c *= grain;
            const std::size_t o = static_cast<std::size_t>((y * kTex + x) * 4);
            for (int k = 0; k < 3; ++k) px[o + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            px[o + 3] = 255;
        }
    return px;
}

// Worn steel / stippled polymer: tone noise around white.
std::vector<std::uint8_t> speckle(std::uint32_t seed, float depth) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kTex * kTex * 4));
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const float u = static_cast<float>(x) / kTex, v = static_cast<float>(y) / kTex;
            // The weights sum to 1, so with noise from 0 to 1 the tone stays between 1 - depth and
            // 1.
            const float t = 1.0f - depth * (0.6f * hash01(x, y, seed) + 0.4f * fbm(u, v, 8, seed + 1u));
            const std::size_t o = static_cast<std::size_t>((y * kTex + x) * 4);
            for (int k = 0; k < 3; ++k) px[o + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(t * 255.0f + 0.5f);
            px[o + 3] = 255;
        }
    return px;
}

struct PaintRow {
    std::string name;
    Vec3 colour;
};

// How many times each material's textures repeat across the gun: the paints' patterns
// span it once, the small-grained surfaces repeat so their grain keeps a real size.
constexpr float kTile[kMats] = {1.0f, 3.0f, 4.0f, 1.0f, 3.0f, 2.0f};

out::MaterialData material(std::string name, Vec4 colour, float metallic, float roughness, std::vector<std::uint8_t> base,
                           std::vector<std::uint8_t> normal) {
    out::MaterialData m;
    m.name = std::move(name);
    m.color = colour;
    m.metallic = metallic;
    m.roughness = roughness;
    m.base_png = std::move(base);
    m.normal_png = std::move(normal);
    return m;
}

// Turns the finished gun into a model: materials in the order of Mat, then a mesh and a node for
// each filled part, then the empty marker nodes. It writes texture coordinates and winding into
// the gun's own parts, which is why the gun is not const.
out::ModelData to_model(Gun& g, int slot, const std::vector<PaintRow>& paints, Vec3 factory, std::uint32_t seed) {
    out::ModelData d;
    const std::string id = std::to_string(slot);
    // Texture coordinates from the gun's side and top, across its whole length once.
    float reach = 0.05f;
    for (const Part& p : g.parts)
        for (const Vertex& v : p.verts) reach = std::max({reach, std::abs(v.position.y), std::abs(v.position.z), std::abs(v.position.x)});
    // Metres covered by one repeat of a texture. With a reach of 0.7 it is 1.4 for paint, 0.47 for
    // metal and 0.35 for the grip. It has to agree with the texture coordinates below, or the
    // reliefs would lose their real size.
    const auto span = [&](Mat m) { return 2.0f * reach / kTile[m]; };
    auto paint_material = [&](const std::string& mat_name, const std::string& paint, Vec3 colour, std::uint32_t s) {
        const bool gold = paint.find("Gold") != std::string::npos;
        // Wood is tested by colour as well as name, but is_wood() turns down gold by name, so gold
        // still reaches the brushed relief.
        const Relief relief = is_wood(paint, colour) ? Relief::Wood : gold ? Relief::Brushed : Relief::Panels;
        return material(mat_name, Vec4(colour, 1.0f), gold ? 1.0f : 0.15f, gold ? 0.3f : 0.6f,
                        out::png_bytes(kTex, kTex, pattern(paint, colour, s)), normal_map(relief, span(Painted), 3.0f, s));
    };
    // The first paint in the list is the factory one. Without a list the row's colour is used with
    // the name "Factory", which matches no named pattern but can still count as wood by its
    // colour.
    d.materials.push_back(paint_material(id + "_paint0", paints.empty() ? "Factory" : paints[0].name,
                                         paints.empty() ? factory : paints[0].colour, seed));
    d.materials.push_back(material(id + "_metal", Vec4(0.2f, 0.2f, 0.22f, 1), 0.85f, 0.38f, out::png_bytes(kTex, kTex, speckle(seed + 11u, 0.3f)),
                                   normal_map(Relief::Metal, span(Metal), 2.5f, seed + 21u)));
    d.materials.push_back(material(id + "_grip", Vec4(0.07f, 0.07f, 0.075f, 1), 0.0f, 0.85f, out::png_bytes(kTex, kTex, speckle(seed + 12u, 0.45f)),
                                   normal_map(Relief::Checkered, span(Grip), 2.0f, seed + 22u)));
    d.materials.push_back(material(id + "_glass", Vec4(0.12f, 0.22f, 0.35f, 1), 0.3f, 0.08f, {}, {}));
    d.materials.push_back(material(id + "_sleeve", Vec4(0.24f, 0.27f, 0.2f, 1), 0.0f, 0.95f, out::png_bytes(kTex, kTex, speckle(seed + 13u, 0.35f)),
                                   normal_map(Relief::Cloth, span(Sleeve), 1.5f, seed + 23u)));
    d.materials.push_back(material(id + "_skin", Vec4(0.78f, 0.6f, 0.48f, 1), 0.0f, 0.7f, out::png_bytes(kTex, kTex, speckle(seed + 14u, 0.12f)),
                                   normal_map(Relief::Leather, span(Skin), 1.2f, seed + 24u)));
    // Starts at 1, as paint 0 is already material 0. These materials come after the fixed six, so
    // no mesh refers to them here, and the seed step of 31 gives each a pattern of its own.
    for (std::size_t k = 1; k < paints.size(); ++k)
        d.materials.push_back(paint_material(id + "_paint" + std::to_string(k), paints[k].name, paints[k].colour,
                                             seed + 31u * static_cast<std::uint32_t>(k)));
    for (Part& p : g.parts) {
        // A material the gun does not use, or a magazine left empty, gets neither mesh nor node.
        if (p.verts.empty()) continue;
        for (Vertex& v : p.verts) {
            const Vec3 a = glm::abs(v.normal);
            // Projects along the normal's largest axis. Sides and tops both take Z as the first
            // coordinate, so a pattern runs on along the gun from one to the other; surfaces
            // facing front or back use X and Y. Ties go to X, then Y.
            const Vec2 q = a.x >= a.y && a.x >= a.z ? Vec2(v.position.z, v.position.y)
                           : a.y >= a.z            ? Vec2(v.position.z, v.position.x)
                                                   : Vec2(v.position.x, v.position.y);
            v.uv = (q / (2.0f * reach) + Vec2(0.5f)) * kTile[p.mat];
        }
        for (std::size_t i = 0; i + 2 < p.idx.size(); i += 3) {
            const Vertex &a = p.verts[p.idx[i]], &b = p.verts[p.idx[i + 1]], &c = p.verts[p.idx[i + 2]];
            // Swaps two corners when the triangle's cross product points along its normals.
            // Afterwards it points against them throughout, whatever order the shape functions
            // used, so the model has one consistent winding.
            if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal + b.normal + c.normal) > 0)
                std::swap(p.idx[i + 1], p.idx[i + 2]);
        }
        out::MeshData mesh;
        mesh.name = id + "_" + p.name;
        mesh.vertices = p.verts;
        // Moves the copy into the pivot's frame, and the node's translation puts it back. The
        // texture coordinates were taken before this from gun positions, so patterns line up
        // across static and moving parts.
        for (Vertex& v : mesh.vertices) v.position -= p.pivot;
        mesh.indices = p.idx;
        // The Mat value serves directly as an index into d.materials, which holds only while the
        // first six are pushed in the order of Mat.
        mesh.material = static_cast<int>(p.mat);
        d.meshes.push_back(std::move(mesh));
        // The mesh index is that of the mesh just pushed, so the node must be added after it.
        d.nodes.push_back({p.name, -1, p.pivot, Quat(1, 0, 0, 0), Vec3(1.0f), static_cast<int>(d.meshes.size() - 1), -1});
    }
    // Empty nodes the game places things at: the view's centre when aiming, the flash,
    // the casings.
    if (g.has_sight) d.nodes.push_back({"Sight", -1, g.sight, Quat(1, 0, 0, 0), Vec3(1.0f), -1, -1});
    if (g.has_muzzle) d.nodes.push_back({"Muzzle", -1, g.muzzle, Quat(1, 0, 0, 0), Vec3(1.0f), -1, -1});
    if (g.has_port) d.nodes.push_back({"EjectionPort", -1, g.port, Quat(1, 0, 0, 0), Vec3(1.0f), -1, -1});
    return d;
}

// ---------------------------------------------------------------- effects
// The flash, the casings and the grenades, each a model of its own.

// A closed ellipsoid round `centre`, radii `r`, pole along Y.
void ellipsoid(Part& p, Vec3 centre, Vec3 r, int seg = 12, int rings = 8) {
    // i goes round the Y axis and j from the top pole (0) to the bottom one (rings). At the poles
    // two corners of a quad coincide, so one of its triangles has no area.
    const auto at = [&](int i, int j) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg), b = kPi * static_cast<float>(j) / static_cast<float>(rings);
        return Vec3(std::cos(a) * std::sin(b), std::cos(b), std::sin(a) * std::sin(b));
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            const Vec3 n[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            const auto base = static_cast<std::uint32_t>(p.verts.size());
            // Dividing by the radii gives the ellipsoid's true normal, which the direction from
            // the centre is not unless the radii are equal. As the corners have their own normals,
            // the body looks smooth, unlike the cylinders.
            for (const Vec3& k : n) p.verts.push_back({centre + k * r, glm::normalize(k / r), Vec2(0.0f)});
            for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) p.idx.push_back(base + k);
        }
}

// One part's mesh and node in a small model, UVs from the side as the guns have them.
void add_part(out::ModelData& d, Part& p, int material, float reach) {
    // The same projection as in to_model(), without tiling or pivot. `reach` is the caller's and
    // should be at least the largest coordinate, so the result stays in 0..1: the rifle case's
    // front at 0.029 with a reach of 0.03 gives 0.98.
    for (Vertex& v : p.verts) {
        const Vec3 a = glm::abs(v.normal);
        const Vec2 q = a.x >= a.y && a.x >= a.z ? Vec2(v.position.z, v.position.y)
                       : a.y >= a.z            ? Vec2(v.position.z, v.position.x)
                                               : Vec2(v.position.x, v.position.y);
        v.uv = q / (2.0f * reach) + Vec2(0.5f);
    }
    for (std::size_t i = 0; i + 2 < p.idx.size(); i += 3) {
        const Vertex &a = p.verts[p.idx[i]], &b = p.verts[p.idx[i + 1]], &c = p.verts[p.idx[i + 2]];
        // The same winding rule as in to_model(); the two must stay alike so guns and effects face
        // the same way.
        if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal + b.normal + c.normal) > 0)
            std::swap(p.idx[i + 1], p.idx[i + 2]);
    }
    out::MeshData mesh;
    mesh.name = p.name;
    mesh.vertices = p.verts;
    mesh.indices = p.idx;
    mesh.material = material;
    d.meshes.push_back(std::move(mesh));
    d.nodes.push_back({p.name, -1, Vec3(0.0f), Quat(1, 0, 0, 0), Vec3(1.0f), static_cast<int>(d.meshes.size() - 1), -1});
}

// Warm light for the flash: white-yellow core, orange (#FFB45A) edges, alpha the glow.
void flash_texel(std::vector<std::uint8_t>& px, int w, int x, int y, float glow) {
    glow = std::clamp(glow, 0.0f, 1.0f);
    const Vec3 edge(1.0f, 0.706f, 0.353f), core(1.0f, 0.96f, 0.82f);
    // The square keeps the pale core small: a glow of 0.5 moves only a quarter of the way from
    // orange to white.
    const Vec3 c = glm::mix(edge, core, glow * glow);
    const std::size_t o = static_cast<std::size_t>((y * w + x) * 4);
    for (int k = 0; k < 3; ++k) px[o + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
    px[o + 3] = static_cast<std::uint8_t>(std::lround(glow * 255.0f));
}

// The flash: two crossed flame quads along the barrel (+Z) and a star facing forward,
// both sides of each, on one additive texture: the flame on the left half, the star on
// the right. About 0.2 m long; the game scales it to the gun.
out::ModelData muzzle_flash(std::uint32_t seed) {
    const int w = 256, h = 128;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = (static_cast<float>(y) + 0.5f) / h;
            if (x < w / 2) {
                // Flame: t from the muzzle (0) to the tip (1), widest a third of the way out.
                const float t = (static_cast<float>(x) + 0.5f) / (w / 2);
                const float across = std::abs(v - 0.5f) * 2.0f;
                // sqrt(t) * (1 - t) is zero at both ends and peaks at t = 1/3 with 0.385, so the
                // flame reaches about 0.92 of the half height before the noise narrows it.
                const float width = std::sqrt(t) * (1.0f - t) * 2.4f * (0.75f + 0.25f * tile_noise(t * 8.0f, 0.5f, 8, seed));
                // The lower bound on the width prevents a division by zero at the ends of the
                // flame.
                const float body = std::clamp(1.0f - across / std::max(width, 1e-3f), 0.0f, 1.0f);
                const float tongues = 0.7f + 0.3f * tile_noise(t * 12.0f, v * 6.0f, 12, seed + 1u);
                // Distance to the nearest edge, which reaches full strength a twelfth of the way
                // in. The fade to zero hides the quad's outline and keeps the flame from bleeding
                // into the star's half.
                const float border = std::min({t, 1.0f - t, v, 1.0f - v}) * 12.0f;
                flash_texel(px, w, x, y, body * body * tongues * (1.0f - 0.5f * t) * std::min(border, 1.0f));
            } else {
                // Star: six points round a round core.
                const float u = (static_cast<float>(x - w / 2) + 0.5f) / (w / 2);
                const Vec2 q(u * 2.0f - 1.0f, v * 2.0f - 1.0f);
                const float r = glm::length(q), a = std::atan2(q.y, q.x);
                // The cosine of three times the angle has six peaks in absolute value, and the
                // sixth power narrows them into points. Between them the reach falls to 0.3, the
                // radius of the round core; at a point it is 1 at most.
                const float reach = 0.3f + 0.7f * std::pow(std::abs(std::cos(3.0f * a + 0.3f)), 6.0f) * (0.8f + 0.2f * hash01(static_cast<int>((a + kPi) * 3.0f / kPi), 3, seed));
                const float star = std::clamp(1.0f - r / reach, 0.0f, 1.0f);
                const float core = std::clamp(1.0f - r / 0.3f, 0.0f, 1.0f);
                flash_texel(px, w, x, y, std::max(star * star * 0.9f, core));
            }
        }
    out::ModelData d;
    out::MaterialData m = material("muzzle_flash", Vec4(1.0f), 0.0f, 1.0f, out::png_bytes(w, h, px), {});
    m.unlit = true;
    // Additive, so dark or transparent parts of the quads add little light, and the crossed quads
    // need no sorting against each other.
    m.blend = out::MaterialData::Blend::Additive;
    d.materials.push_back(m);
    out::MeshData mesh;
    mesh.name = "Flash";
    mesh.material = 0;
    const float len = 0.2f, half = 0.055f, star = 0.07f;
    auto two_sided = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 e, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ue, Vec3 n) {
        // Adds the quad twice, with opposite normals and opposite winding, so it shows from both
        // sides even where back faces are culled.
        for (float side : {1.0f, -1.0f}) {
            const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            mesh.vertices.push_back({a, n * side, ua});
            mesh.vertices.push_back({b, n * side, ub});
            mesh.vertices.push_back({c, n * side, uc});
            mesh.vertices.push_back({e, n * side, ue});
            if (side > 0) mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            else mesh.indices.insert(mesh.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    };
    // V runs up the image in our frame: the texture's top row is v = 1.
    two_sided(Vec3(-half, 0, 0), Vec3(-half, 0, len), Vec3(half, 0, len), Vec3(half, 0, 0), Vec2(0, 0), Vec2(0.5f, 0), Vec2(0.5f, 1), Vec2(0, 1),
              Vec3(0, 1, 0));
    two_sided(Vec3(0, -half, 0), Vec3(0, -half, len), Vec3(0, half, len), Vec3(0, half, 0), Vec2(0, 0), Vec2(0.5f, 0), Vec2(0.5f, 1), Vec2(0, 1),
              Vec3(1, 0, 0));
    // The star uses the right half of the texture, u from 0.5 to 1, and stands 0.01 ahead of the
    // flame's start, across the barrel.
    two_sided(Vec3(-star, -star, 0.01f), Vec3(star, -star, 0.01f), Vec3(star, star, 0.01f), Vec3(-star, star, 0.01f), Vec2(0.5f, 0), Vec2(1, 0),
              Vec2(1, 1), Vec2(0.5f, 1), Vec3(0, 0, -1));
    d.meshes.push_back(std::move(mesh));
    d.nodes.push_back({"Flash", -1, Vec3(0.0f), Quat(1, 0, 0, 0), Vec3(1.0f), 0, -1});
    return d;
}

// Casings along +Z: a straight pistol case, a bottle-necked rifle case, a shotgun shell.
enum class Casing { Pistol, Rifle, Shell };
out::ModelData casing(Casing kind, std::uint32_t seed) {
    out::ModelData d;
    d.materials.push_back(material("brass", Vec4(0.8f, 0.6f, 0.26f, 1), 1.0f, 0.35f, out::png_bytes(kTex, kTex, speckle(seed, 0.15f)),
                                   normal_map(Relief::Brushed, 0.05f, 1.5f, seed + 1u)));
    // Part serves here as a plain container: add_part() is given the material index itself and
    // ignores the part's mat and pivot.
    Part brass{"Case", Metal, Vec3(0.0f), {}, {}};
    if (kind == Casing::Pistol) {
        cyl(brass, Vec3(0, 0, 0.0005f), 0.0048f, 0.018f, 10);
        cyl(brass, Vec3(0, 0, -0.0095f), 0.005f, 0.0015f, 10);  // rim
        add_part(d, brass, 0, 0.02f);
    } else if (kind == Casing::Rifle) {
        // The sections meet end to end: the body ends at 0.013, the shoulder at 0.020 and the neck
        // at 0.029. Changing one length means moving the centres of those ahead of it.
        cyl(brass, Vec3(0, 0, -0.004f), 0.0056f, 0.034f, 10);
        cyl(brass, Place{Vec3(0, 0, 0.0165f)}, 0.0056f, 0.0033f, 0.007f, 10);  // shoulder
        cyl(brass, Vec3(0, 0, 0.0245f), 0.0033f, 0.009f, 10);                   // neck
        cyl(brass, Vec3(0, 0, -0.0215f), 0.0058f, 0.0015f, 10);                 // rim
        add_part(d, brass, 0, 0.03f);
    } else {
        // Pushed second, so it is material 1 and the brass stays 0, as the add_part() calls below
        // expect.
        d.materials.push_back(material("hull", Vec4(0.55f, 0.08f, 0.06f, 1), 0.0f, 0.6f, out::png_bytes(kTex, kTex, speckle(seed + 2u, 0.2f)),
                                       normal_map(Relief::Brushed, 0.07f, 1.0f, seed + 3u)));
        // The brass ends at -0.019, where the hull begins, and is 0.0006 larger in radius, which
        // leaves a visible step.
        cyl(brass, Vec3(0, 0, -0.0255f), 0.0108f, 0.013f, 12);
        add_part(d, brass, 0, 0.04f);
        Part hull{"Hull", Painted, Vec3(0.0f), {}, {}};
        cyl(hull, Vec3(0, 0, 0.0085f), 0.0102f, 0.055f, 12);
        add_part(d, hull, 1, 0.04f);
    }
    return d;
}

// The hand grenade (an egg of olive steel with its fuse, lever and pin ring, about 11 cm
// tall) and the launcher's round (a brass case with an olive nose along +Z).
out::ModelData hand_grenade(std::uint32_t seed) {
    out::ModelData d;
    d.materials.push_back(material("grenade_body", Vec4(0.24f, 0.28f, 0.17f, 1), 0.3f, 0.7f, out::png_bytes(kTex, kTex, speckle(seed, 0.3f)),
                                   normal_map(Relief::Leather, 0.12f, 1.5f, seed + 1u)));
    d.materials.push_back(material("grenade_fuse", Vec4(0.5f, 0.5f, 0.48f, 1), 0.9f, 0.4f, out::png_bytes(kTex, kTex, speckle(seed + 2u, 0.2f)),
                                   normal_map(Relief::Metal, 0.05f, 1.5f, seed + 3u)));
    Part body{"Body", Painted, Vec3(0.0f), {}, {}};
    ellipsoid(body, Vec3(0, -0.008f, 0), Vec3(0.034f, 0.042f, 0.034f), 14, 9);
    for (int i = 0; i < 4; ++i)  // the body's segment bands
        cyl_y(body, Vec3(0, -0.03f + static_cast<float>(i) * 0.016f, 0), 0.0345f - std::abs(static_cast<float>(i) - 1.5f) * 0.004f, 0.003f, 14);
    add_part(d, body, 0, 0.06f);
    Part fuse{"Fuse", Metal, Vec3(0.0f), {}, {}};
    cyl_y(fuse, Vec3(0, 0.04f, 0), 0.011f, 0.018f, 10);
    cyl_y(fuse, Vec3(0, 0.05f, 0), 0.008f, 0.006f, 10);
    // The fourth value of a Place is the roll about Z, which leans the lever in the X-Y plane; the
    // grenade stands along Y, unlike the guns and casings.
    box(fuse, Place{Vec3(0.016f, 0.018f, 0), 0.0f, 0.0f, -12.0f}, Vec3(0.005f, 0.055f, 0.012f));  // lever down the side
    box(fuse, Place{Vec3(0.01f, 0.046f, 0), 0.0f, 0.0f, -60.0f}, Vec3(0.004f, 0.02f, 0.012f));
    cyl(fuse, Place{Vec3(-0.018f, 0.042f, 0), 0.0f, 90.0f}, 0.009f, 0.009f, 0.0025f, 10);        // pin ring
    add_part(d, fuse, 1, 0.06f);
    return d;
}

out::ModelData launcher_round(std::uint32_t seed) {
    out::ModelData d;
    d.materials.push_back(material("brass", Vec4(0.8f, 0.6f, 0.26f, 1), 1.0f, 0.35f, out::png_bytes(kTex, kTex, speckle(seed, 0.15f)),
                                   normal_map(Relief::Brushed, 0.1f, 1.5f, seed + 1u)));
    d.materials.push_back(material("round_nose", Vec4(0.22f, 0.27f, 0.15f, 1), 0.3f, 0.6f, out::png_bytes(kTex, kTex, speckle(seed + 2u, 0.25f)),
                                   normal_map(Relief::Panels, 0.12f, 1.5f, seed + 3u)));
    Part c{"Case", Metal, Vec3(0.0f), {}, {}};
    cyl(c, Vec3(0, 0, -0.028f), 0.0235f, 0.044f, 14);
    cyl(c, Vec3(0, 0, -0.051f), 0.025f, 0.004f, 14);
    add_part(d, c, 0, 0.06f);
    Part nose{"Nose", Painted, Vec3(0.0f), {}, {}};
    cyl(nose, Vec3(0, 0, 0.0f), 0.0225f, 0.014f, 14);
    // The nose is a stack whose faces coincide: 0.007, then 0.037, then 0.049 at the front. Each
    // radius starts where the one behind ends, so the outline has no steps.
    cyl(nose, Place{Vec3(0, 0, 0.022f)}, 0.0225f, 0.016f, 0.03f, 14);
    cyl(nose, Place{Vec3(0, 0, 0.043f)}, 0.016f, 0.006f, 0.012f, 14);
    add_part(d, nose, 1, 0.06f);
    return d;
}

Vec3 vec3(const nlohmann::json& j, Vec3 fallback) {
    // An absent colour arrives as null and takes the fallback, as does an array of another length.
    // Three elements that are not numbers throw instead, and main() reports it.
    if (!j.is_array() || j.size() != 3) return fallback;
    return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

nlohmann::json read(const std::string& file) {
    std::ifstream f(file);
    // Both failures carry the file's name, since a parser message alone would not tell which file
    // it is about.
    if (!f) throw std::runtime_error("cannot read " + file);
    try {
        return nlohmann::json::parse(f);
    } catch (const std::exception& e) {
        throw std::runtime_error(file + ": " + e.what());
    }
}

}  // namespace

// Collects the paints of the whole table, then builds and writes the guns one at a time, then the
// effects and last the list. An exception inside the try block is printed and ends the run with 1;
// too few arguments give 2.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: gungen OUT_DIR SEED GUNS_JSON\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const auto seed = static_cast<std::uint32_t>(std::stoul(argv[2]));
    try {
        const nlohmann::json guns = read(argv[3]);
        std::map<std::string, std::vector<PaintRow>> paints;
        auto add_paints = [&](const std::string& gun, const nlohmann::json& list) {
            // Appends in the table's order, which sets the paint numbers in the material names.
            // Rows that share a name share one list.
            for (const auto& p : list) paints[gun].push_back({p.at("ItemName").get<std::string>(), vec3(p.at("Colour"), Vec3(0.5f))});
        };
        for (const auto& row : guns.at("guns"))
            if (row.contains("menu") && row["menu"].contains("Paints"))
                add_paints(row.at("name").get<std::string>(), row["menu"]["Paints"]);
        std::filesystem::create_directories(dir);
        std::string index;
        for (const auto& row : guns.at("guns")) {
            const int slot = row.at("slot").get<int>();
            const std::string name = row.at("name").get<std::string>();
            Gun g = build(name, row);
            // A gun without paints gets an empty list from the map's operator[], and to_model()
            // then falls back to the row's colour, or to dark grey if it has none.
            const out::ModelData d = to_model(g, slot, paints[name], vec3(row.value("colour", nlohmann::json()), Vec3(0.2f)),
                                              seed ^ (fnv(name) & 0xffffffu));
            // Named by slot, so slots have to be unique in the table, or a later gun would
            // overwrite an earlier one.
            const std::string file = "gun_" + std::to_string(slot) + ".glb";
            std::string err;
            if (!out::write_glb(d, (dir / file).string(), &err)) throw std::runtime_error(err);
            index += file + "\n";
        }
        // The seed offsets are fixed for each effect, so they do not depend on how many guns the
        // table has.
        const std::pair<const char*, out::ModelData> effects[] = {
            {"muzzle_flash.glb", muzzle_flash(seed + 101u)},
            {"casing_pistol.glb", casing(Casing::Pistol, seed + 102u)},
            {"casing_rifle.glb", casing(Casing::Rifle, seed + 103u)},
            {"casing_shell.glb", casing(Casing::Shell, seed + 104u)},
            {"grenade_hand.glb", hand_grenade(seed + 105u)},
            {"grenade_round.glb", launcher_round(seed + 106u)},
        };
        for (const auto& [file, model] : effects) {
            std::string err;
            if (!out::write_glb(model, (dir / file).string(), &err)) throw std::runtime_error(err);
        }
        // Written last, after all the models, so a run that fails on the way does not replace the
        // list.
        std::ofstream(dir / "guns.txt") << index;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gungen: %s\n", e.what());
        return 1;
    }
    return 0;
}
