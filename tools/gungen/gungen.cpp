// gungen: models every weapon of data/guns.json as a glTF binary, one per slot, wearing
// the paints of data/gun_catalogue.json; deterministic from a seed.
//
//   gungen OUT_DIR SEED GUNS_JSON [CATALOGUE_JSON]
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
constexpr int kTex = 128;

std::uint32_t fnv(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}
using tools::noise::hash01;
using tools::noise::tile_noise;
float fbm(float u, float v, int base, std::uint32_t seed) { return tools::noise::tiled_fbm(u, v, base, 4, seed, tile_noise); }

// ---------------------------------------------------------------- geometry
enum Mat { Painted, Metal, Grip, Glass, Sleeve, Skin, kMats };

struct Part {
    std::string name;
    Mat mat = Painted;
    Vec3 pivot{0.0f};
    std::vector<Vertex> verts;
    std::vector<std::uint32_t> idx;
};

struct Gun {
    std::vector<Part> parts;  // 0..kMats-1: the static parts per material
    Gun() {
        const char* names[] = {"Body", "Metal", "Grip", "Glass", "Arms", "Hands"};
        for (int m = 0; m < kMats; ++m) parts.push_back(Part{names[m], static_cast<Mat>(m), Vec3(0.0f), {}, {}});
    }
    Part& moving(const std::string& name, Mat mat, Vec3 pivot) {
        for (Part& p : parts)
            if (p.name == name) return p;
        parts.push_back(Part{name, mat, pivot, {}, {}});
        return parts.back();
    }
    Part& of(Mat m) { return parts[static_cast<std::size_t>(m)]; }
    // Where the hands hold it: the firing hand's grip and the other hand's support.
    Vec3 grip{0.0f}, support{0.0f};
    bool two_hands = true;
    // The line of sight over the sights (or the scope's axis); none for a blade.
    Vec3 sight{0.0f};
    bool has_sight = true;
};

// A transform for shapes: rotation about X (tilt, degrees), then Y, then the centre.
struct Place {
    Vec3 at{0.0f};
    float tilt = 0.0f;  // about X: grips and magazines lean back
    float yaw = 0.0f;   // about Y
    float roll = 0.0f;  // about Z
    Vec3 apply(Vec3 p) const { return at + rot() * p; }
    Vec3 dir(Vec3 n) const { return rot() * n; }
    Quat rot() const {
        return glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(roll), Vec3(0, 0, 1)) *
               glm::angleAxis(glm::radians(tilt), Vec3(1, 0, 0));
    }
};

void quad(Part& p, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    const auto base = static_cast<std::uint32_t>(p.verts.size());
    for (Vec3 v : {a, b, c, d}) p.verts.push_back({v, n, Vec2(0.0f)});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.idx.push_back(base + i);
}

void box(Part& p, const Place& at, Vec3 size) {
    const Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = s;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 c[4];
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
    const float h = length * 0.5f;
    const auto ring = [&](float z, float r, float a) { return Vec3(std::cos(a) * r, std::sin(a) * r, z); };
    const float slope = (r1 - r2) / length;
    for (int i = 0; i < seg; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(seg);
        const float am = (a0 + a1) * 0.5f;
        const Vec3 n = glm::normalize(Vec3(std::cos(am), std::sin(am), slope));
        quad(p, at.apply(ring(-h, r1, a0)), at.apply(ring(-h, r1, a1)), at.apply(ring(h, r2, a1)), at.apply(ring(h, r2, a0)),
             at.dir(n));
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
    cyl(p, Place{centre, tilt - 90.0f}, r, r, length, seg);
}

// A convex outline in the side view (z, y), extruded across X by `width`.
void slab(Part& p, const std::vector<Vec2>& zy, float width, float x = 0.0f) {
    const float h = width * 0.5f;
    auto at = [&](Vec2 q, float side) { return Vec3(x + side * h, q.y, q.x); };
    const std::size_t n = zy.size();
    for (float side : {-1.0f, 1.0f}) {
        const auto base = static_cast<std::uint32_t>(p.verts.size());
        for (Vec2 q : zy) p.verts.push_back({at(q, side), Vec3(side, 0, 0), Vec2(0.0f)});
        for (std::uint32_t i = 1; i + 1 < n; ++i)
            for (std::uint32_t k : {0u, i, i + 1}) p.idx.push_back(base + k);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = zy[i], b = zy[(i + 1) % n];
        const Vec2 e = b - a;
        Vec3 nrm = glm::normalize(Vec3(0, -e.x, e.y));
        const Vec2 mid = (a + b) * 0.5f;
        Vec2 centre(0.0f);
        for (Vec2 q : zy) centre += q;
        centre /= static_cast<float>(n);
        if (glm::dot(Vec2(nrm.z, nrm.y), mid - centre) < 0) nrm = -nrm;
        quad(p, at(a, -1), at(b, -1), at(b, 1), at(a, 1), nrm);
    }
}

// ---------------------------------------------------------------- the guns
struct Dims {
    float L, H, W;  // the table's body box
    float bore, tip;  // bore height and muzzle's z
};

void sights(Gun& g, const Dims& d, float back, float front, float top) {
    box(g.of(Metal), Vec3(0, top + 0.006f, front), Vec3(0.004f, 0.012f, 0.006f));
    box(g.of(Metal), Vec3(-0.006f, top + 0.005f, back), Vec3(0.004f, 0.01f, 0.008f));
    box(g.of(Metal), Vec3(0.006f, top + 0.005f, back), Vec3(0.004f, 0.01f, 0.008f));
    (void)d;
}

void pistol(Gun& g, const Dims& d, bool heavy) {
    const float w = heavy ? 0.036f : 0.03f, sh = heavy ? 0.042f : 0.032f, len = heavy ? 0.27f : 0.22f;
    const float top = d.bore + sh * 0.5f;
    Part& slide = g.moving("Slide", Painted, Vec3(0, d.bore, d.tip - len * 0.5f));
    box(slide, Vec3(0, d.bore, d.tip - len * 0.5f), Vec3(w, sh, len));
    for (int i = 0; i < 5; ++i)  // serrations
        box(slide, Vec3(0, d.bore + 0.002f, d.tip - len + 0.012f + static_cast<float>(i) * 0.007f), Vec3(w + 0.002f, sh * 0.8f, 0.003f));
    if (heavy) box(slide, Vec3(0, top + 0.004f, d.tip - len * 0.45f), Vec3(0.012f, 0.008f, len * 0.8f));
    sights(g, d, d.tip - len + 0.01f, d.tip - 0.01f, top + (heavy ? 0.008f : 0.0f));
    g.sight = Vec3(0, top + (heavy ? 0.008f : 0.0f) + 0.011f, d.tip);
    cyl(g.of(Metal), Vec3(0, d.bore, d.tip - 0.004f), heavy ? 0.011f : 0.008f, 0.014f);
    box(g.of(Painted), Vec3(0, d.bore - sh * 0.5f - 0.009f, d.tip - len * 0.45f), Vec3(w * 0.92f, 0.02f, len * 0.88f));
    // Grip, leaning back, with the magazine inside it showing its base plate.
    const Vec3 grip_at(0, d.bore - sh * 0.5f - 0.06f, d.tip - len + 0.03f);
    box(g.of(Grip), grip_at, Vec3(w * 1.05f, 0.105f, 0.05f), 14.0f);
    g.grip = grip_at;
    g.support = grip_at + Vec3(-0.032f, -0.012f, 0.006f);
    Part& mag = g.moving("Magazine", Metal, grip_at);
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
    Part& drum = g.moving("Cylinder", Metal, Vec3(0, d.bore - 0.006f, drum_z));
    cyl(drum, Place{Vec3(0, d.bore - 0.006f, drum_z)}, 0.021f, 0.021f, 0.048f, 6);
    for (int i = 0; i < 6; ++i) {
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
    g.sight = Vec3(0, d.bore + 0.021f, d.tip);
}

// Long guns share a receiver at the bore, a pistol grip and a stock; the rest differs.
struct Rifle {
    float receiver_len = 0.28f, receiver_h = 0.06f, width = 0.04f;
    float stock_len = 0.26f, stock_drop = 0.02f;
    bool wood_stock = false, skeleton_stock = false, thumbhole = false;
    float barrel_r = 0.011f;
    float handguard_len = 0.22f, handguard_r = 0.024f;
    bool quad_rail = false, top_rail = false, carry_handle = false;
    float mag_h = 0.12f, mag_curve = 0.0f, mag_z = 0.06f;
    bool drum_box = false, bipod = false, scope = false, bolt = false, pump = false, tube = false;
};

void rifle(Gun& g, const Dims& d, const Rifle& r) {
    const float rear = d.tip - d.L * 0.88f;  // back of the receiver
    const float rec_front = rear + r.receiver_len;
    const float rec_y = d.bore - r.receiver_h * 0.25f;
    box(g.of(Painted), Vec3(0, rec_y, (rear + rec_front) * 0.5f), Vec3(r.width, r.receiver_h, r.receiver_len));
    box(g.of(Metal), Vec3(0, rec_y + r.receiver_h * 0.5f + 0.003f, (rear + rec_front) * 0.5f),
        Vec3(r.width * 0.8f, 0.006f, r.receiver_len * 0.96f));
    // Barrel from the receiver to the muzzle, a muzzle device on the end.
    const float barrel_len = d.tip - rec_front;
    cyl(g.of(Metal), Vec3(0, d.bore, rec_front + barrel_len * 0.5f), r.barrel_r, barrel_len);
    cyl(g.of(Metal), Vec3(0, d.bore, d.tip - 0.02f), r.barrel_r * 1.5f, 0.04f, 8);
    // Handguard round the barrel's back part.
    const Vec3 hg(0, d.bore - 0.004f, rec_front + r.handguard_len * 0.5f);
    if (r.pump) {
        Part& pump = g.moving("Pump", Painted, hg);
        for (int i = 0; i < 6; ++i)
            cyl(pump, Vec3(0, d.bore - 0.024f, rec_front + 0.06f + static_cast<float>(i) * 0.018f), r.handguard_r * 1.05f, 0.014f, 12);
        cyl(pump, Vec3(0, d.bore - 0.024f, rec_front + 0.105f), r.handguard_r * 0.95f, 0.11f, 12);
    } else if (r.wood_stock) {
        cyl(g.of(Painted), Place{hg + Vec3(0, -0.004f, 0)}, r.handguard_r, r.handguard_r * 0.85f, r.handguard_len, 10);
        cyl(g.of(Metal), Vec3(0, d.bore + 0.018f, hg.z), 0.007f, r.handguard_len * 0.9f, 8);  // gas tube
    } else if (r.quad_rail) {
        box(g.of(Painted), hg, Vec3(r.handguard_r * 2.0f, r.handguard_r * 2.0f, r.handguard_len));
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * kPi * 0.5f;
            box(g.of(Metal), hg + Vec3(std::cos(a), std::sin(a), 0) * (r.handguard_r + 0.003f),
                Vec3(i % 2 ? 0.012f : 0.006f, i % 2 ? 0.006f : 0.012f, r.handguard_len * 0.95f));
        }
    } else if (r.handguard_len > 0.0f) {
        cyl(g.of(Painted), Place{hg}, r.handguard_r, r.handguard_r, r.handguard_len, 10);
    }
    if (r.tube) cyl(g.of(Metal), Vec3(0, d.bore - 0.024f, rec_front + (d.tip - rec_front - 0.05f) * 0.5f), 0.011f,
                    d.tip - rec_front - 0.05f);
    // Top: a rail, a carry handle, or a scope.
    if (r.top_rail || r.carry_handle) {
        const float y = rec_y + r.receiver_h * 0.5f + 0.008f;
        const float end = r.top_rail ? rec_front + r.handguard_len : rec_front;
        box(g.of(Metal), Vec3(0, y, (rear + end) * 0.5f), Vec3(0.016f, 0.01f, end - rear));
        for (float z = rear + 0.01f; z < end; z += 0.012f) box(g.of(Metal), Vec3(0, y + 0.005f, z), Vec3(0.02f, 0.004f, 0.005f));
        if (r.carry_handle) {
            box(g.of(Painted), Vec3(0, y + 0.03f, (rear + rec_front) * 0.5f), Vec3(0.014f, 0.012f, r.receiver_len * 0.6f));
            box(g.of(Painted), Vec3(0, y + 0.015f, rear + 0.04f), Vec3(0.012f, 0.03f, 0.02f));
            box(g.of(Painted), Vec3(0, y + 0.015f, rec_front - 0.04f), Vec3(0.012f, 0.03f, 0.02f));
        }
    }
    if (!r.scope) box(g.of(Metal), Vec3(0, d.bore + 0.03f, d.tip - 0.08f), Vec3(0.004f, 0.035f, 0.01f), -10.0f);  // front post
    {
        float top = rec_y + r.receiver_h * 0.5f + 0.006f;
        if (r.top_rail || r.carry_handle) top += 0.012f;
        if (r.carry_handle) top += 0.03f;
        g.sight = Vec3(0, std::max(d.bore + 0.047f, top + 0.01f), d.tip);
    }
    if (r.scope) {
        const float sy = d.bore + r.receiver_h + 0.025f, sz = (rear + rec_front) * 0.5f + 0.02f;
        g.sight = Vec3(0, sy, sz);
        cyl(g.of(Painted), Vec3(0, sy, sz), 0.016f, 0.2f);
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
        Part& bolt = g.moving("Bolt", Metal, Vec3(r.width * 0.5f, d.bore, rear + 0.06f));
        cyl_x(bolt, Vec3(r.width * 0.5f + 0.02f, d.bore, rear + 0.06f), 0.004f, 0.04f, 8);
        cyl(bolt, Place{Vec3(r.width * 0.5f + 0.042f, d.bore, rear + 0.06f)}, 0.009f, 0.009f, 0.01f, 10);
    } else if (!r.pump) {
        Part& bolt = g.moving("Bolt", Metal, Vec3(r.width * 0.5f, rec_y + 0.01f, rec_front - 0.05f));
        box(bolt, Vec3(r.width * 0.5f + 0.006f, rec_y + 0.01f, rec_front - 0.05f), Vec3(0.012f, 0.008f, 0.008f));
    }
    // Magazine ahead of the grip (curved by leaning each piece further), or a box.
    const Vec3 mag_at(0, rec_y - r.receiver_h * 0.5f, rear + r.receiver_len * 0.5f + r.mag_z);
    Part& mag = g.moving("Magazine", Metal, mag_at);
    if (r.drum_box) {
        box(mag, mag_at + Vec3(-0.01f, -0.05f, 0), Vec3(0.07f, 0.09f, 0.1f));
        box(mag, mag_at + Vec3(-0.01f, -0.005f, 0), Vec3(0.05f, 0.01f, 0.06f));
    } else if (r.mag_h > 0.0f) {
        const int pieces = r.mag_curve > 0.0f ? 4 : 1;
        Vec3 p = mag_at;
        for (int i = 0; i < pieces; ++i) {
            const float lean = r.mag_curve * (static_cast<float>(i) + 0.5f) / static_cast<float>(pieces);
            const float ph = r.mag_h / static_cast<float>(pieces);
            const Vec3 step = Place{Vec3(0), -lean}.dir(Vec3(0, -ph, 0));
            box(mag, Place{p + step * 0.5f, -lean}, Vec3(r.width * 0.7f, ph * 1.02f, 0.04f));
            p += step;
        }
    }
    // Pistol grip and trigger guard behind the magazine.
    const float gz = mag_at.z - 0.075f;
    g.grip = Vec3(0, rec_y - r.receiver_h * 0.5f - 0.04f, gz - 0.015f);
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
        cyl_x(g.of(Metal), Vec3(0, d.bore - 0.015f, bz), 0.008f, 0.03f, 8);
        cyl_y(g.of(Metal), Vec3(0.014f, d.bore - 0.06f, bz - 0.03f), 0.004f, 0.1f, 6, 25.0f);
        cyl_y(g.of(Metal), Vec3(-0.014f, d.bore - 0.06f, bz - 0.03f), 0.004f, 0.1f, 6, 25.0f);
    }
}

void knife(Gun& g, const Dims& d) {
    // Blade along +Z with a clipped point, guard, handle with rings, pommel.
    const float y = d.bore;
    slab(g.of(Metal), {{0.0f, y + 0.012f}, {0.13f, y + 0.012f}, {0.175f, y}, {0.16f, y - 0.008f}, {0.0f, y - 0.018f}}, 0.005f);
    slab(g.of(Metal), {{0.01f, y + 0.012f}, {0.1f, y + 0.012f}, {0.1f, y + 0.015f}, {0.01f, y + 0.015f}}, 0.003f);  // spine
    box(g.of(Metal), Vec3(0, y - 0.003f, -0.004f), Vec3(0.014f, 0.05f, 0.008f));
    Part& handle = g.of(Painted);
    cyl(handle, Place{Vec3(0, y - 0.003f, -0.06f)}, 0.013f, 0.011f, 0.1f, 10);
    for (int i = 0; i < 4; ++i) cyl(g.of(Grip), Vec3(0, y - 0.003f, -0.025f - static_cast<float>(i) * 0.022f), 0.0135f, 0.005f, 10);
    cyl(g.of(Metal), Place{Vec3(0, y - 0.003f, -0.115f)}, 0.014f, 0.011f, 0.012f, 10);
    g.grip = Vec3(0, y - 0.003f, -0.06f);
    g.two_hands = false;
    g.has_sight = false;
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
    box(g.of(Metal), Vec3(0, y - 0.03f, 0.015f), Vec3(0.005f, 0.004f, 0.05f));
    const float bz = d.tip - 0.03f;
    box(g.of(Metal), Vec3(0, y - 0.012f, bz), Vec3(0.06f, 0.03f, 0.04f));
    for (float side : {-1.0f, 1.0f}) {
        box(g.of(Painted), Place{Vec3(side * 0.13f, y - 0.012f, bz - 0.03f), 0.0f, side * 16.0f}, Vec3(0.22f, 0.016f, 0.018f));
        box(g.of(Painted), Place{Vec3(side * 0.245f, y - 0.012f, bz - 0.085f), 0.0f, side * 40.0f}, Vec3(0.05f, 0.014f, 0.014f));
        // String from the limb's tip back to the latch.
        const Vec3 tip(side * 0.262f, y - 0.012f, bz - 0.1f), latch(0, y - 0.001f, 0.02f);
        const Vec3 mid = (tip + latch) * 0.5f, e = latch - tip;
        box(g.of(Grip), Place{mid, 0.0f, glm::degrees(std::atan2(e.x, e.z))}, Vec3(0.002f, 0.002f, glm::length(e)));
    }
    box(g.of(Metal), Vec3(0, y + 0.005f, 0.02f), Vec3(0.02f, 0.012f, 0.02f));  // latch
    Part& arrow = g.moving("Arrow", Metal, Vec3(0, y + 0.004f, 0.16f));
    cyl(arrow, Vec3(0, y + 0.004f, 0.16f), 0.0035f, 0.32f, 6);
    cyl(arrow, Place{Vec3(0, y + 0.004f, 0.335f)}, 0.006f, 0.0f, 0.03f, 6);
    for (int i = 0; i < 3; ++i) {
        const float a = static_cast<float>(i) * 2.0f * kPi / 3.0f;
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
    box(g.of(Painted), Vec3(0, y + 0.028f, d.tip - 0.12f), Vec3(0.012f, 0.012f, 0.2f));  // top rail
    const float drum_z = d.tip - 0.31f;
    Part& drum = g.moving("Cylinder", Painted, Vec3(0, y - 0.03f, drum_z));
    cyl(drum, Place{Vec3(0, y - 0.03f, drum_z)}, 0.06f, 0.06f, 0.12f, 6);
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * kPi / 3.0f;
        cyl(drum, Vec3(std::cos(a) * 0.04f, y - 0.03f + std::sin(a) * 0.04f, drum_z + 0.061f), 0.018f, 0.003f, 10);
    }
    box(g.of(Metal), Vec3(0, y - 0.03f, drum_z - 0.075f), Vec3(0.05f, 0.1f, 0.03f));
    box(g.of(Metal), Vec3(0, y - 0.03f, drum_z + 0.075f), Vec3(0.04f, 0.08f, 0.03f));
    box(g.of(Grip), Vec3(0, y - 0.12f, drum_z - 0.1f), Vec3(0.03f, 0.09f, 0.036f), 18.0f);
    box(g.of(Grip), Vec3(0, y - 0.06f, d.tip - 0.1f), Vec3(0.026f, 0.07f, 0.03f), -8.0f);  // front grip
    g.grip = Vec3(0, y - 0.115f, drum_z - 0.1f);
    g.sight = Vec3(0, y + 0.07f, drum_z + 0.03f);
    g.support = Vec3(0, y - 0.06f, d.tip - 0.1f);
    cyl(g.of(Metal), Vec3(0, y - 0.02f, drum_z - 0.2f), 0.012f, 0.2f, 10);
    slab(g.of(Painted), {{drum_z - 0.2f, y + 0.0f}, {drum_z - 0.33f, y + 0.0f}, {drum_z - 0.33f, y - 0.09f}, {drum_z - 0.24f, y - 0.05f}}, 0.04f);
    box(g.of(Metal), Vec3(0.03f, y + 0.045f, drum_z + 0.03f), Vec3(0.008f, 0.05f, 0.03f));  // ladder sight
}

// The hero's hands on the grips and forearms running back out of view (the game hides
// them in the menus). Elbows sit where a first-person view keeps them: low and outside.
void limb(Part& p, Vec3 from, Vec3 to, float r1, float r2) {
    const Vec3 e = to - from;
    const float len = glm::length(e);
    const Vec3 dir = e / len;
    const Place at{(from + to) * 0.5f, glm::degrees(std::asin(-dir.y)), glm::degrees(std::atan2(dir.x, dir.z))};
    cyl(p, at, r1, r2, len, 10);
}
void hand(Gun& g, Vec3 at, float side, Vec3 toward) {
    Part& skin = g.of(Skin);
    const float yaw = glm::degrees(std::atan2(toward.x, toward.z));
    box(skin, Place{at + Vec3(side * 0.004f, 0, 0), 12.0f, yaw}, Vec3(0.05f, 0.085f, 0.07f));        // palm round the grip
    box(skin, Place{at + Vec3(-side * 0.018f, -0.01f, 0.03f), 12.0f, yaw}, Vec3(0.016f, 0.07f, 0.03f));  // fingers
    box(skin, Place{at + Vec3(side * 0.026f, 0.03f, 0.015f), -20.0f, yaw}, Vec3(0.015f, 0.018f, 0.045f));  // thumb
}
void arms(Gun& g, bool pistol) {
    const Vec3 right_elbow(0.09f, -0.2f, -0.36f), left_elbow(pistol ? -0.2f : -0.3f, -0.2f, pistol ? -0.36f : -0.24f);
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

Gun build(const std::string& name, const nlohmann::json& row) {
    const auto size = row.at("size");
    Dims d{size[2].get<float>(), size[1].get<float>(), size[0].get<float>(), 0, 0};
    d.bore = d.H * 0.2f;
    d.tip = d.L * 0.75f;
    const std::string kind = row.value("kind", std::string("gun"));
    const bool sniper = row.value("sniper", false);
    const int shot = row.value("projectiles", 1);
    auto has = [&](const char* word) { return name.find(word) != std::string::npos; };
    Gun g;
    if (kind == "knife") {
        knife(g, d);
    } else if (kind == "crossbow") {
        crossbow(g, d);
    } else if (kind == "launcher") {
        launcher(g, d);
    } else if (has("Revolver")) {
        revolver(g, d);
    } else if (d.L < 0.3f) {
        pistol(g, d, has("Eagle"));
    } else {
        Rifle r;
        if (sniper) {
            r.receiver_len = 0.22f; r.scope = true; r.bolt = true; r.thumbhole = true; r.bipod = true; r.barrel_r = 0.013f; r.receiver_h = 0.055f;
            r.handguard_len = 0.0f; r.mag_h = 0.05f; r.stock_len = 0.26f;
        } else if (shot > 1 && has("Auto")) {
            r.receiver_len = 0.26f; r.receiver_h = 0.06f; r.width = 0.04f; r.barrel_r = 0.012f; r.quad_rail = false;
            r.handguard_len = 0.2f; r.handguard_r = 0.024f; r.mag_h = 0.1f; r.top_rail = true; r.stock_len = 0.22f;
            r.tube = false;
        } else if (shot > 1) {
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
            r.receiver_len = 0.2f; r.receiver_h = 0.05f; r.width = 0.036f; r.handguard_len = 0.12f; r.handguard_r = 0.024f;
            r.mag_h = 0.13f; r.mag_curve = 20.0f; r.mag_z = 0.035f; r.skeleton_stock = true; r.stock_len = 0.16f; r.barrel_r = 0.009f;
        } else {  // carbine
            r.carry_handle = true; r.quad_rail = true; r.mag_h = 0.13f; r.mag_curve = 10.0f; r.stock_len = 0.22f;
        }
        rifle(g, d, r);
    }
    arms(g, d.L < 0.3f);
    return g;
}

// ---------------------------------------------------------------- paints
// A pattern the paint's colour multiplies: by the paint's name (camo, snow, gold) or, for
// a warm factory colour, wood grain.
std::vector<std::uint8_t> pattern(const std::string& paint, Vec3 colour, std::uint32_t seed) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kTex * kTex * 4));
    const bool camo = paint.find("Camo") != std::string::npos;
    const bool snow = paint.find("Arctic") != std::string::npos || paint.find("Snow") != std::string::npos;
    const bool gold = paint.find("Gold") != std::string::npos;
    const bool wood = !camo && !snow && !gold && colour.r > colour.b * 1.8f && colour.r > 0.25f;
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            const float u = static_cast<float>(x) / kTex, v = static_cast<float>(y) / kTex;
            Vec3 c(1.0f);
            const float grain = 0.93f + 0.07f * hash01(x, y, seed);
            if (camo) {
                const float a = fbm(u, v, 8, seed), b = fbm(u, v, 8, seed + 77u);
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

out::ModelData to_model(Gun& g, int slot, const std::vector<PaintRow>& paints, Vec3 factory, std::uint32_t seed) {
    out::ModelData d;
    const std::string id = std::to_string(slot);
    auto paint_material = [&](const std::string& mat_name, const std::string& paint, Vec3 colour, std::uint32_t s) {
        out::MaterialData m;
        m.name = mat_name;
        m.color = Vec4(colour, 1.0f);
        const bool gold = paint.find("Gold") != std::string::npos;
        m.metallic = gold ? 1.0f : 0.15f;
        m.roughness = gold ? 0.3f : 0.6f;
        m.base_png = out::png_bytes(kTex, kTex, pattern(paint, colour, s));
        return m;
    };
    d.materials.push_back(paint_material(id + "_paint0", paints.empty() ? "Factory" : paints[0].name,
                                         paints.empty() ? factory : paints[0].colour, seed));
    out::MaterialData metal{id + "_metal", Vec4(0.2f, 0.2f, 0.22f, 1), 0.85f, 0.38f, out::png_bytes(kTex, kTex, speckle(seed + 11u, 0.3f)), {}, {}};
    out::MaterialData grip{id + "_grip", Vec4(0.07f, 0.07f, 0.075f, 1), 0.0f, 0.85f, out::png_bytes(kTex, kTex, speckle(seed + 12u, 0.45f)), {}, {}};
    out::MaterialData glass{id + "_glass", Vec4(0.12f, 0.22f, 0.35f, 1), 0.3f, 0.08f, {}, {}, {}};
    out::MaterialData sleeve{id + "_sleeve", Vec4(0.24f, 0.27f, 0.2f, 1), 0.0f, 0.95f, out::png_bytes(kTex, kTex, speckle(seed + 13u, 0.35f)), {}, {}};
    out::MaterialData skin{id + "_skin", Vec4(0.78f, 0.6f, 0.48f, 1), 0.0f, 0.7f, out::png_bytes(kTex, kTex, speckle(seed + 14u, 0.12f)), {}, {}};
    d.materials.push_back(metal);
    d.materials.push_back(grip);
    d.materials.push_back(glass);
    d.materials.push_back(sleeve);
    d.materials.push_back(skin);
    for (std::size_t k = 1; k < paints.size(); ++k)
        d.materials.push_back(paint_material(id + "_paint" + std::to_string(k), paints[k].name, paints[k].colour,
                                             seed + 31u * static_cast<std::uint32_t>(k)));
    // Texture coordinates from the gun's side and top, across its whole length once.
    float reach = 0.05f;
    for (const Part& p : g.parts)
        for (const Vertex& v : p.verts) reach = std::max({reach, std::abs(v.position.y), std::abs(v.position.z), std::abs(v.position.x)});
    for (Part& p : g.parts) {
        if (p.verts.empty()) continue;
        for (Vertex& v : p.verts) {
            const Vec3 a = glm::abs(v.normal);
            const Vec2 q = a.x >= a.y && a.x >= a.z ? Vec2(v.position.z, v.position.y)
                           : a.y >= a.z            ? Vec2(v.position.z, v.position.x)
                                                   : Vec2(v.position.x, v.position.y);
            v.uv = q / (2.0f * reach) + Vec2(0.5f);
        }
        for (std::size_t i = 0; i + 2 < p.idx.size(); i += 3) {
            const Vertex &a = p.verts[p.idx[i]], &b = p.verts[p.idx[i + 1]], &c = p.verts[p.idx[i + 2]];
            if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal + b.normal + c.normal) > 0)
                std::swap(p.idx[i + 1], p.idx[i + 2]);
        }
        out::MeshData mesh;
        mesh.name = id + "_" + p.name;
        mesh.vertices = p.verts;
        for (Vertex& v : mesh.vertices) v.position -= p.pivot;
        mesh.indices = p.idx;
        mesh.material = static_cast<int>(p.mat);
        d.meshes.push_back(std::move(mesh));
        d.nodes.push_back({p.name, -1, p.pivot, Quat(1, 0, 0, 0), Vec3(1.0f), static_cast<int>(d.meshes.size() - 1), -1});
    }
    // An empty node the game lines up with the view's centre when aiming.
    if (g.has_sight) d.nodes.push_back({"Sight", -1, g.sight, Quat(1, 0, 0, 0), Vec3(1.0f), -1, -1});
    return d;
}

Vec3 vec3(const nlohmann::json& j, Vec3 fallback) {
    if (!j.is_array() || j.size() != 3) return fallback;
    return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

nlohmann::json read(const std::string& file) {
    std::ifstream f(file);
    if (!f) throw std::runtime_error("cannot read " + file);
    try {
        return nlohmann::json::parse(f);
    } catch (const std::exception& e) {
        throw std::runtime_error(file + ": " + e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: gungen OUT_DIR SEED GUNS_JSON [CATALOGUE_JSON]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const auto seed = static_cast<std::uint32_t>(std::stoul(argv[2]));
    try {
        const nlohmann::json guns = read(argv[3]);
        std::map<std::string, std::vector<PaintRow>> paints;
        auto add_paints = [&](const std::string& gun, const nlohmann::json& list) {
            for (const auto& p : list) paints[gun].push_back({p.at("ItemName").get<std::string>(), vec3(p.at("Colour"), Vec3(0.5f))});
        };
        const nlohmann::json catalogue = argc > 4 ? read(argv[4]) : nlohmann::json::object({{"guns", nlohmann::json::array()}});
        for (const auto& row : catalogue.at("guns"))
            add_paints(row.at("GunName").get<std::string>(), row.value("Paints", nlohmann::json::array()));
        for (const auto& row : guns.at("guns"))
            if (row.contains("menu") && row["menu"].contains("Paints")) {
                paints.erase(row.at("name").get<std::string>());
                add_paints(row.at("name").get<std::string>(), row["menu"]["Paints"]);
            }
        std::filesystem::create_directories(dir);
        std::string index;
        for (const auto& row : guns.at("guns")) {
            const int slot = row.at("slot").get<int>();
            const std::string name = row.at("name").get<std::string>();
            Gun g = build(name, row);
            const out::ModelData d = to_model(g, slot, paints[name], vec3(row.value("colour", nlohmann::json()), Vec3(0.2f)),
                                              seed ^ (fnv(name) & 0xffffffu));
            const std::string file = "gun_" + std::to_string(slot) + ".glb";
            std::string err;
            if (!out::write_glb(d, (dir / file).string(), &err)) throw std::runtime_error(err);
            index += file + "\n";
        }
        std::ofstream(dir / "guns.txt") << index;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gungen: %s\n", e.what());
        return 1;
    }
    return 0;
}
