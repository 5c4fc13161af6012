// Renders each gun of data/guns.json from its model (tools/gungen's gun_SLOT.glb) into the
// gun icons gun_SLOT_64/128/256.png: a side view, muzzle to the right, in its factory paint,
// lit by one warm key light, a cool fill and a rim, with a dark outline so it reads over a
// bright street and a dark panel alike. A small rasteriser on the CPU: no display, no GPU,
// and the same model gives the same bytes.
//
// usage: gunicons GUNS_JSON MODEL_DIR OUT_DIR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include "engine/assets/model.h"
#include "engine/core/log.h"
#include "engine/math/math.h"

namespace fs = std::filesystem;
using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// The icon's canvas in units (as the SVG icons: 2:1), drawn at kSuper pixels a unit and
// box-filtered down to each size.
constexpr int kCanvasW = 512, kCanvasH = 256, kSuper = 4;
constexpr int kW = kCanvasW * kSuper, kH = kCanvasH * kSuper;
constexpr float kMargin = 18.0f;   // units left free round the gun for its outline
constexpr float kOutline = 7.0f;   // the dark outline's width, units
constexpr float kHalo = 5.0f;      // a soft shadow beyond it
const int kSizes[] = {64, 128, 256};

// Parts the hero's hands hold or the game adds in play: not part of the gun's picture.
bool left_out(const std::string& node) {
    for (const char* n : {"Arms", "Hands"})
        if (node == n) return true;
    for (const char* n : {"Flash", "Casing", "Shell"})
        if (node.find(n) != std::string::npos) return true;
    return false;
}

float to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float to_srgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

struct Tri {
    Vec3 p[3];   // x, y: pixels; z: nearness (larger is nearer)
    Vec3 n[3];   // world normals
    Vec2 uv[3];
    const engine::Material* mat;
};

// The material's base colour at a texture coordinate, linear.
Vec3 base_colour(const engine::Material& m, Vec2 uv) {
    Vec3 c(m.color.r, m.color.g, m.color.b);
    const engine::Texture* t = m.texture.get();
    if (!t || t->width() <= 0 || t->height() <= 0) return c;
    // Bilinear, wrapping; rows are stored top first and the loader's V runs bottom-up.
    const float fx = (uv.x - std::floor(uv.x)) * static_cast<float>(t->width()) - 0.5f;
    const float fy = (1.0f - (uv.y - std::floor(uv.y))) * static_cast<float>(t->height()) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
    auto at = [&](int x, int y) {
        x = ((x % t->width()) + t->width()) % t->width();
        y = ((y % t->height()) + t->height()) % t->height();
        const std::uint8_t* px = &t->pixels()[static_cast<std::size_t>((y * t->width() + x) * 4)];
        return Vec3(to_linear(px[0] / 255.0f), to_linear(px[1] / 255.0f), to_linear(px[2] / 255.0f));
    };
    const Vec3 top = glm::mix(at(x0, y0), at(x0 + 1, y0), ax), bottom = glm::mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), ax);
    return c * glm::mix(top, bottom, ay);
}

// The camera looks at the gun's right side (+X) from a little above, so its top catches the
// key light; screen right is the muzzle (+Z).
const float kElevation = 0.2f;  // radians
const Vec3 kView(std::cos(kElevation), std::sin(kElevation), 0.0f);
const Vec3 kUp(-std::sin(kElevation), std::cos(kElevation), 0.0f);

// Lit colour of a surface point seen from the camera.
Vec3 shade(const engine::Material& m, Vec3 base, Vec3 n) {
    const Vec3 view = kView;
    if (glm::dot(n, view) < 0.0f) n = -n;
    const Vec3 key = glm::normalize(Vec3(0.55f, 0.75f, -0.35f)), fill = glm::normalize(Vec3(0.6f, -0.4f, 0.5f));
    const float k = std::max(0.0f, glm::dot(n, key)), f = std::max(0.0f, glm::dot(n, fill));
    const float rim = std::pow(1.0f - std::max(0.0f, glm::dot(n, view)), 3.0f) * (n.y > -0.2f ? 1.0f : 0.3f);
    // Metal takes less diffuse light and a sharper, brighter highlight.
    const float metal = std::clamp(m.metallic, 0.0f, 1.0f), rough = std::clamp(m.roughness, 0.05f, 1.0f);
    const Vec3 half = glm::normalize(key + view);
    const float shine = std::pow(std::max(0.0f, glm::dot(n, half)), 2.0f + 60.0f * (1.0f - rough)) * (0.15f + 0.85f * metal) *
                       (1.2f - rough);
    const Vec3 diffuse = base * (1.0f - 0.5f * metal);
    const Vec3 lit = diffuse * (Vec3(0.42f, 0.45f, 0.5f) + Vec3(1.25f, 1.15f, 1.0f) * k + Vec3(0.25f, 0.3f, 0.4f) * f) +
                     glm::mix(Vec3(1.0f), base + Vec3(0.3f), metal) * shine + Vec3(0.22f, 0.25f, 0.3f) * rim;
    // A gentle shoulder instead of clipping.
    return lit / (Vec3(1.0f) + lit * 0.25f) * 1.25f;
}

// Squared distance of each pixel to the nearest covered one (exact, in two 1D passes).
std::vector<float> distance_field(const std::vector<std::uint8_t>& covered, int w, int h) {
    const float inf = 1e20f;  // far beyond any canvas, yet finite for the sums below
    std::vector<float> d(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = covered[i] ? 0.0f : inf;
    // Felzenszwalb and Huttenlocher's lower envelope of parabolas, along one row or column.
    auto pass = [&](float* f, int n, int stride, std::vector<float>& out, std::vector<int>& v, std::vector<float>& z) {
        const float big = std::numeric_limits<float>::infinity();
        auto cross = [&](int q, int p) {
            return ((f[q * stride] + static_cast<float>(q * q)) - (f[p * stride] + static_cast<float>(p * p))) /
                   static_cast<float>(2 * q - 2 * p);
        };
        std::size_t k = 0;
        v[0] = 0;
        z[0] = -big;
        z[1] = big;
        for (int q = 1; q < n; ++q) {
            float s = cross(q, v[k]);
            while (k > 0 && s <= z[k]) s = cross(q, v[--k]);
            ++k;
            v[k] = q;
            z[k] = s;
            z[k + 1] = big;
        }
        k = 0;
        for (int q = 0; q < n; ++q) {
            while (z[k + 1] < static_cast<float>(q)) ++k;
            const int p = v[k];
            out[static_cast<std::size_t>(q)] = static_cast<float>((q - p) * (q - p)) + f[p * stride];
        }
        for (int q = 0; q < n; ++q) f[q * stride] = out[static_cast<std::size_t>(q)];
    };
    const int n = std::max(w, h);
    std::vector<float> out(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n) + 1);
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int x = 0; x < w; ++x) pass(&d[static_cast<std::size_t>(x)], h, w, out, v, z);
    for (int y = 0; y < h; ++y) pass(&d[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)], w, 1, out, v, z);
    return d;
}

Mat4 local_matrix(const engine::ModelNode& n) {
    return glm::translate(Mat4(1.0f), n.position) * glm::mat4_cast(n.rotation) * glm::scale(Mat4(1.0f), n.scale);
}

// The gun's triangles in model space, hands and effects left out.
std::vector<Tri> gather(const engine::Model& m) {
    std::vector<Tri> tris;
    std::vector<Mat4> world(m.nodes.size(), Mat4(1.0f));
    std::vector<bool> skip(m.nodes.size(), false);
    // Parents come before children in a glTF walk from the roots.
    std::vector<int> order;
    std::vector<int> stack(m.roots.rbegin(), m.roots.rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        order.push_back(i);
        for (auto c = m.nodes[static_cast<std::size_t>(i)].children.rbegin(); c != m.nodes[static_cast<std::size_t>(i)].children.rend(); ++c)
            stack.push_back(*c);
    }
    for (int i : order) {
        const engine::ModelNode& n = m.nodes[static_cast<std::size_t>(i)];
        const auto ui = static_cast<std::size_t>(i);
        const bool parent_skip = n.parent >= 0 && skip[static_cast<std::size_t>(n.parent)];
        skip[ui] = parent_skip || left_out(n.name);
        world[ui] = (n.parent >= 0 ? world[static_cast<std::size_t>(n.parent)] : Mat4(1.0f)) * local_matrix(n);
        if (skip[ui] || n.mesh < 0) continue;
        const Mat4& w = world[ui];
        const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(w)));
        for (const engine::ModelPrimitive& p : m.meshes[static_cast<std::size_t>(n.mesh)].primitives) {
            if (!p.mesh || !p.material) continue;
            const auto& vs = p.mesh->vertices();
            const auto& is = p.mesh->indices();
            for (std::size_t k = 0; k + 2 < is.size(); k += 3) {
                Tri t;
                for (int j = 0; j < 3; ++j) {
                    const engine::Vertex& v = vs[is[k + static_cast<std::size_t>(j)]];
                    t.p[j] = Vec3(w * Vec4(v.position, 1.0f));
                    t.n[j] = glm::normalize(nm * v.normal);
                    t.uv[j] = v.uv;
                }
                t.mat = p.material.get();
                tris.push_back(t);
            }
        }
    }
    return tris;
}

struct Picture {
    std::vector<Vec3> colour = std::vector<Vec3>(static_cast<std::size_t>(kW) * kH, Vec3(0.0f));
    std::vector<std::uint8_t> covered = std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH, 0);
};

// The side view: the barrel (+Z) to the right, fitted into the canvas.
bool render(std::vector<Tri> tris, Picture& pic) {
    if (tris.empty()) return false;
    for (Tri& t : tris)
        for (Vec3& p : t.p) p = Vec3(glm::dot(p, kView), glm::dot(p, kUp), p.z);  // nearness, up, along
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Tri& t : tris)
        for (const Vec3& p : t.p) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    const float len = std::max(hi.z - lo.z, 1e-4f), tall = std::max(hi.y - lo.y, 1e-4f);
    const float scale = std::min((kCanvasW - 2 * kMargin) / len, (kCanvasH - 2 * kMargin) / tall) * kSuper;
    const Vec2 centre((lo.z + hi.z) * 0.5f, (lo.y + hi.y) * 0.5f);
    for (Tri& t : tris)
        for (Vec3& p : t.p)
            p = Vec3(kW * 0.5f + (p.z - centre.x) * scale, kH * 0.5f - (p.y - centre.y) * scale, p.x);  // pixels, nearness

    std::vector<float> depth(static_cast<std::size_t>(kW) * kH, std::numeric_limits<float>::lowest());
    for (const Tri& t : tris) {
        const Vec3 &a = t.p[0], &b = t.p[1], &c = t.p[2];
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::abs(area) < 1e-9f) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(kW - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(kH - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                float w2 = 1.0f - w0 - w1;
                if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f) continue;
                const float z = w0 * a.z + w1 * b.z + w2 * c.z;
                const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
                if (z <= depth[i]) continue;
                depth[i] = z;
                const Vec3 n = glm::normalize(w0 * t.n[0] + w1 * t.n[1] + w2 * t.n[2]);
                const Vec2 uv = w0 * t.uv[0] + w1 * t.uv[1] + w2 * t.uv[2];
                pic.colour[i] = shade(*t.mat, base_colour(*t.mat, uv), n);
                pic.covered[i] = 1;
            }
    }
    return true;
}

// The picture with its outline and halo, box-filtered to `height` pixels, as RGBA.
std::vector<std::uint8_t> finish(const Picture& pic, const std::vector<float>& dist2, int height) {
    const int f = kH / height, w = kW / f;
    const float px_per_unit = kSuper;
    const float outline = kOutline * px_per_unit, halo = (kOutline + kHalo) * px_per_unit;
    const Vec3 ink(to_linear(0.03f), to_linear(0.035f), to_linear(0.045f));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            Vec3 sum(0.0f);  // premultiplied
            float alpha = 0.0f;
            for (int sy = 0; sy < f; ++sy)
                for (int sx = 0; sx < f; ++sx) {
                    const std::size_t i = static_cast<std::size_t>(y * f + sy) * kW + static_cast<std::size_t>(x * f + sx);
                    if (pic.covered[i]) {
                        sum += pic.colour[i];
                        alpha += 1.0f;
                        continue;
                    }
                    const float d = std::sqrt(dist2[i]);
                    float a = 0.0f;
                    if (d <= outline) a = 1.0f;
                    else if (d < halo) a = 0.55f * (1.0f - (d - outline) / (halo - outline));
                    sum += ink * a;
                    alpha += a;
                }
            const float n = static_cast<float>(f * f);
            const float a = alpha / n;
            const Vec3 c = a > 0.0f ? sum / alpha : Vec3(0.0f);
            const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
            out[o + 0] = static_cast<std::uint8_t>(std::lround(to_srgb(c.r) * 255.0f));
            out[o + 1] = static_cast<std::uint8_t>(std::lround(to_srgb(c.g) * 255.0f));
            out[o + 2] = static_cast<std::uint8_t>(std::lround(to_srgb(c.b) * 255.0f));
            out[o + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: gunicons GUNS_JSON MODEL_DIR OUT_DIR\n";
        return 2;
    }
    nlohmann::json guns;
    try {
        std::ifstream g(argv[1]);
        guns = nlohmann::json::parse(g);
    } catch (const std::exception& e) {
        std::cerr << "gunicons: cannot read " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    const fs::path models = argv[2], out = argv[3];
    std::error_code ec;
    fs::create_directories(out, ec);
    engine::log::set_terminal(false);
    for (const auto& g : guns.at("guns")) {
        const int slot = g.at("slot").get<int>();
        const std::string name = g.at("name").get<std::string>();
        const fs::path file = models / ("gun_" + std::to_string(slot) + ".glb");
        const engine::ModelRef m = engine::load_model(file.string());
        if (m->placeholder()) {
            std::cerr << "gunicons: gun \"" << name << "\" has no model: " << file.string() << ": " << m->error << "\n";
            return 1;
        }
        Picture pic;
        if (!render(gather(*m), pic)) {
            std::cerr << "gunicons: the model of gun \"" << name << "\" has nothing to draw: " << file.string() << "\n";
            return 1;
        }
        const std::vector<float> dist2 = distance_field(pic.covered, kW, kH);
        for (int h : kSizes) {
            const std::vector<std::uint8_t> px = finish(pic, dist2, h);
            const int w = h * kCanvasW / kCanvasH;
            const fs::path png = out / ("gun_" + std::to_string(slot) + "_" + std::to_string(h) + ".png");
            if (!stbi_write_png(png.string().c_str(), w, h, 4, px.data(), w * 4)) {
                std::cerr << "gunicons: cannot write " << png.string() << "\n";
                return 1;
            }
        }
    }
    return 0;
}
