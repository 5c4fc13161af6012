// texgen: paints the level materials and the effect sheets into PNG files.
//   texgen OUT_DIR     writes <name>_albedo.png and <name>_normal.png for every material,
//                      decals.png, particles.png and OUT_DIR/index.txt
// Every image is made from tileable noise, cells and shapes with a fixed seed per image,
// so a build always writes the same bytes. Albedo is sRGB; normal maps hold tangent-space
// normals as glTF has them (x along the columns, y up the image) in RGB * 0.5 + 0.5.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tools/noise.h"

namespace {

// Paints square images texel by texel and saves them as RGBA files. A material's painter gets each
// texel's position and sets a colour and a height; the colour becomes the albedo, and the
// differences between neighbouring heights become the normal map. The effect sheets use a second
// route, in which a painter sets colour and alpha for one of four cells. Inside a painter the
// layers run from back to front, so later steps cover earlier ones and the order matters. The seed
// constants fix the pattern: changing one redraws that layer.
constexpr float kPi = 3.14159265358979f;

// Channels may leave 0..1 while layers are combined; byte() clamps them when the image is saved.
struct Rgb {
    float r, g, b;
};
Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
// t = 0 gives a and t = 1 gives b. t is not clamped, so callers pass a mask already in 0..1.
Rgb mix(Rgb a, Rgb b, float t) { return a * (1.0f - t) + b * t; }
float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
// Also works with e0 above e1, and then falls instead of rising: smooth(0.42, 0.3, x) is 1 below
// 0.3, 0.5 at 0.36 and 0 above 0.42. Many masks below use that form. The two edges must differ, as
// their difference is the divisor.
float smooth(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

using tools::noise::wrap;
// Binds the short name to the folded variant. The header has a different function also called
// hash01, and using that one would change the patterns.
constexpr auto hash01 = tools::noise::folded_hash01;
// Value noise on a lattice of `period` cells across the image: tiles seamlessly.
constexpr auto vnoise = tools::noise::folded_tile_noise;
// u, v in 0..1 across the tile; `cells` lattice cells at the first octave.
float fbm(float u, float v, int cells, int octaves, std::uint32_t seed) {
    return tools::noise::tiled_fbm(u, v, cells, octaves, seed, tools::noise::folded_tile_noise);
}
// Worley cells: distances to the nearest and second nearest feature point (in cells).
void worley(float u, float v, int cells, std::uint32_t seed, float& f1, float& f2) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    // Any start value above the possible distances will do: the point in the texel's own cell is
    // at most about 1.42 away, and the 3x3 search visits nine points, so both results get
    // replaced.
    f1 = f2 = 9.0f;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            const int cx = xi + i, cy = yi + j;
            // The hash takes the wrapped cell but the position keeps the unwrapped one. With 6
            // cells, neighbour 6 reuses the point of cell 0 yet lies at 6.x, so distances stay
            // right across the tile's edge.
            const float px = static_cast<float>(cx) + hash01(wrap(cx, cells), wrap(cy, cells), seed);
            const float py = static_cast<float>(cy) + hash01(wrap(cx, cells), wrap(cy, cells), seed + 7u);
            const float d = std::hypot(px - x, py - y);
            // The old nearest has to move to f2 before it is overwritten. Callers use f2 - f1,
            // which falls to 0 on the border between two cells, to draw cracks.
            if (d < f1) {
                f2 = f1;
                f1 = d;
            } else if (d < f2) {
                f2 = d;
            }
        }
}

// The three arrays run in parallel and share one index. Texels start black, opaque and at mid
// height, so materials that leave alpha alone come out opaque.
struct Image {
    int w, h;
    std::vector<Rgb> c;
    std::vector<float> a;       // alpha (sheets)
    std::vector<float> height;  // 0..1, for the normal map
    Image(int w_, int h_) : w(w_), h(h_), c(static_cast<std::size_t>(w_ * h_), Rgb{0, 0, 0}),
                            a(static_cast<std::size_t>(w_ * h_), 1.0f), height(static_cast<std::size_t>(w_ * h_), 0.5f) {}
    // Coordinates wrap on both axes: at(-1, 0) in an image 512 wide is texel 511 of the first row,
    // which lets the normals look past the edge.
    std::size_t at(int x, int y) const { return static_cast<std::size_t>(wrap(y, h) * w + wrap(x, w)); }
};

using Painter = std::function<void(float u, float v, int x, int y, Rgb& c, float& h)>;

void paint(Image& img, const Painter& f) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const std::size_t i = img.at(x, y);
            // Samples at texel centres, so u and v stay strictly between 0 and 1. Painters rely on
            // that when they truncate u * count to an index and expect it to stay below count.
            f((static_cast<float>(x) + 0.5f) / static_cast<float>(img.w), (static_cast<float>(y) + 0.5f) / static_cast<float>(img.h), x,
              y, img.c[i], img.height[i]);
        }
}

bool write_rgba(const std::string& path, int w, int h, const std::vector<std::uint8_t>& px) {
    // Fixed compression level so the bytes do not depend on the library's default.
    stbi_write_png_compression_level = 6;
    // The last argument is the row stride: rows are packed with no padding. The library returns 0
    // on failure.
    return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0;
}

// Clamps first, then rounds to nearest: 0.5 becomes 128, and values outside 0..1 saturate instead
// of wrapping.
std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// Stores the channels as painted, with no gamma step, so the painters' colour constants are
// already in the file's encoding.
bool save_albedo(const Image& img, const std::string& path) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(img.w * img.h) * 4);
    for (std::size_t i = 0; i < img.c.size(); ++i) {
        px[i * 4] = byte(img.c[i].r);
        px[i * 4 + 1] = byte(img.c[i].g);
        px[i * 4 + 2] = byte(img.c[i].b);
        px[i * 4 + 3] = byte(img.a[i]);
    }
    return write_rgba(path, img.w, img.h, px);
}

// Normals from the height field by central differences (the field wraps, as the tile does).
bool save_normal(const Image& img, const std::string& path, float strength) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(img.w * img.h) * 4);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // The difference spans two texels and is not divided by that distance, so strength
            // works per texel: the same shape drawn on a larger image has gentler steps and needs
            // more strength.
            const float dx = (img.height[img.at(x + 1, y)] - img.height[img.at(x - 1, y)]) * strength;
            const float dy = (img.height[img.at(x, y + 1)] - img.height[img.at(x, y - 1)]) * strength;
            // +Y up the image (glTF's convention): rows run down, so the slope's sign flips.
            float nx = -dx, ny = dy, nz = 1.0f;
            // nz is 1 before scaling, so the length is never 0. A height rise of 0.1 along x with
            // strength 6 gives (-0.6, 0, 1), stored as 62, 128, 237; flat ground is 128, 128, 255.
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len;
            ny /= len;
            nz /= len;
            const std::size_t i = static_cast<std::size_t>(y * img.w + x) * 4;
            px[i] = byte(nx * 0.5f + 0.5f);
            px[i + 1] = byte(ny * 0.5f + 0.5f);
            px[i + 2] = byte(nz * 0.5f + 0.5f);
            px[i + 3] = 255;
        }
    return write_rgba(path, img.w, img.h, px);
}

// ---------------------------------------------------------------- materials

// Running-bond bricks: `cols` bricks a row, `rows` rows across the tile.
void brick_at(float u, float v, int cols, int rows, std::uint32_t seed, Rgb base, Rgb& c, float& h) {
    // v must not be negative, since the row index is found by truncation.
    const float row = v * static_cast<float>(rows);
    const int ri = static_cast<int>(row);
    // Odd rows shift by half a brick, so `rows` must be even for the bond to carry on from the
    // bottom edge to the top.
    const float col = u * static_cast<float>(cols) + (ri % 2 ? 0.5f : 0.0f);
    const int ci = static_cast<int>(std::floor(col));
    const float fx = col - static_cast<float>(ci), fy = row - static_cast<float>(ri);
    const float mortar_x = 0.06f, mortar_y = 0.16f;
    // Distance to the nearest brick edge in units of the joint width, so 1 is the nominal edge of
    // the mortar. The two fractions differ because a brick is wider than it is tall: 0.06 / 8 and
    // 0.16 / 26 are nearly the same on the tile.
    const float edge = std::min(std::min(fx, 1 - fx) / mortar_x, std::min(fy, 1 - fy) / mortar_y);
    // The shift can push the column index to `cols` at the right edge; wrapping gives that half
    // brick the same shade as its other half at the left.
    const float k = hash01(wrap(ci, cols), ri, seed);
    Rgb brick = base * (0.75f + 0.45f * k);
    if (hash01(wrap(ci, cols), ri, seed + 3u) > 0.9f) brick = mix(brick, Rgb{0.22f, 0.16f, 0.14f}, 0.5f);  // burnt
    const float grain = fbm(u, v, 64, 3, seed + 11u);
    brick = brick * (0.85f + 0.3f * grain);
    const Rgb mortar = Rgb{0.5f, 0.48f, 0.44f} * (0.8f + 0.3f * grain);
    const float m = smooth(0.6f, 1.2f, edge);
    c = mix(mortar, brick, m);
    // Mortar lies at 0.25 and brick at 0.9, with up to 0.1 of grain, so the height never exceeds
    // 1.
    h = 0.25f + 0.65f * m + 0.1f * grain;
}

// Streaks running down from ledges and dirt rising from the ground: the city's grime.
float grime(float u, float v, std::uint32_t seed) {
    // Squeezing v to 0.08 stretches the noise downwards: the first octave has 16 cells across but
    // only 1.28 down, which turns blotches into streaks.
    const float streak = fbm(u * 1.0f, v * 0.08f, 16, 3, seed);
    return smooth(0.45f, 0.8f, streak);
}

void material_brick(Image& img) {
    paint(img, [](float u, float v, int, int, Rgb& c, float& h) {
        brick_at(u, v, 8, 26, 21u, Rgb{0.45f, 0.22f, 0.16f}, c, h);
        c = c * (1.0f - 0.15f * grime(u, v, 5u));
    });
}

void material_concrete(Image& img) {
    paint(img, [](float u, float v, int, int, Rgb& c, float& h) {
        const float n = fbm(u, v, 8, 6, 31u);
        const float pores = fbm(u, v, 128, 2, 37u);
        float f1, f2;
        worley(u, v, 6, 41u, f1, f2);
        // The first factor draws thin lines along the cell borders; the second keeps them only
        // where a broad noise is high, so cracks come and go instead of forming a full net.
        const float crack = (1.0f - smooth(0.0f, 0.018f, f2 - f1)) * smooth(0.62f, 0.7f, fbm(u, v, 4, 3, 47u));
        // Formwork joints every quarter of the tile.
        const float jx = std::fabs(std::fmod(u * 4.0f, 1.0f) - 0.5f), jy = std::fabs(std::fmod(v * 2.0f, 1.0f) - 0.5f);
        // The distances reach 0.5 on a joint: u = 0.25 gives a fraction of 0 and so 0.5. As v is
        // cut in halves and u in quarters, the panels are twice as tall as wide.
        const float joint = smooth(0.485f, 0.497f, std::max(jx, jy));
        Rgb base = Rgb{0.56f, 0.54f, 0.5f} * (0.8f + 0.35f * n);
        base = mix(base, Rgb{0.36f, 0.34f, 0.3f}, 0.45f * grime(u, v, 43u));
        base = base * (1.0f - 0.45f * crack) * (1.0f - 0.25f * joint);
        c = base * (0.93f + 0.1f * pores);
        h = 0.6f + 0.15f * n + 0.08f * pores - 0.25f * crack - 0.2f * joint;
    });
}

void material_asphalt(Image& img) {
    paint(img, [](float u, float v, int x, int y, Rgb& c, float& h) {
        const float n = fbm(u, v, 4, 5, 51u);
        // Hashed per texel, not per u and v, so the grit is always one texel in size whatever the
        // image size.
        const float speck = hash01(x, y, 53u);
        float f1, f2;
        worley(u, v, 5, 57u, f1, f2);
        const float crack = (1.0f - smooth(0.0f, 0.025f, f2 - f1)) * smooth(0.45f, 0.6f, fbm(u, v, 8, 3, 59u));
        const float patch = smooth(0.62f, 0.66f, fbm(u, v, 3, 3, 61u));
        Rgb base = Rgb{0.1f, 0.1f, 0.105f} * (0.8f + 0.4f * n);
        base = mix(base, Rgb{0.06f, 0.06f, 0.065f}, patch * 0.8f);
        // Subtracting the threshold makes the glint start from 0, so there is no jump at 0.93; the
        // brightest speck adds about 0.07.
        if (speck > 0.93f) base = base + Rgb{0.1f, 0.1f, 0.095f} * (speck - 0.93f) * 10.0f;
        c = base * (1.0f - 0.6f * crack);
        h = 0.55f + 0.2f * speck * speck - 0.45f * crack + 0.05f * patch;
    });
}

void material_pavement(Image& img) {
    paint(img, [](float u, float v, int, int, Rgb& c, float& h) {
        const int slabs = 4;
        const float sx = u * slabs, sy = v * slabs;
        const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
        const float fx = sx - static_cast<float>(ix), fy = sy - static_cast<float>(iy);
        const float edge = std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy));
        // One random value per slab. It sets the shade here and also decides below whether the
        // slab is cracked, so the cracked ones are among the lighter slabs.
        const float k = hash01(ix, iy, 71u);
        const float n = fbm(u, v, 16, 4, 73u);
        float f1, f2;
        worley(u, v, 7, 79u, f1, f2);
        // About two slabs in five pass the test and show cracks; the cell pattern itself runs on
        // across the joints.
        const float crack = (1.0f - smooth(0.0f, 0.03f, f2 - f1)) * (k > 0.6f ? 1.0f : 0.0f);
        Rgb slab = Rgb{0.46f, 0.45f, 0.42f} * (0.82f + 0.25f * k) * (0.85f + 0.25f * n);
        const float joint = smooth(0.0f, 0.025f, edge);
        c = mix(Rgb{0.2f, 0.2f, 0.19f}, slab, joint) * (1.0f - 0.5f * crack);
        h = 0.3f + 0.6f * joint + 0.05f * n - 0.3f * crack;
    });
}

void material_rust(Image& img) {
    paint(img, [](float u, float v, int, int, Rgb& c, float& h) {
        const float n = fbm(u, v, 6, 6, 91u);
        const float pit = fbm(u, v, 96, 2, 93u);
        // The fine noise nudges the threshold a little, which frays the border between paint and
        // rust.
        const float rust = smooth(0.42f, 0.6f, n + 0.15f * (pit - 0.5f));
        const Rgb paint_col = Rgb{0.25f, 0.3f, 0.32f} * (0.85f + 0.2f * fbm(u, v, 24, 3, 95u));
        const Rgb rust_col = mix(Rgb{0.42f, 0.19f, 0.07f}, Rgb{0.25f, 0.11f, 0.05f}, pit);
        c = mix(paint_col, rust_col, rust);
        // Rust eats into the surface where the pits are strong, while intact paint stands 0.05
        // higher as a film.
        h = 0.6f - 0.25f * rust * pit + 0.05f * (1.0f - rust);
    });
}

void material_wood(Image& img) {
    paint(img, [](float u, float v, int, int, Rgb& c, float& h) {
        const int planks = 8;
        const float px = u * planks;
        const int pi = static_cast<int>(px);
        const float fx = px - static_cast<float>(pi);
        // One random value per plank shifts its grain, sets its shade and staggers its ends, so
        // neighbouring planks do not match.
        const float k = hash01(pi, 0, 101u);
        const float off = k * 10.0f;
        const float grain = fbm(fx * 0.3f + k, v * 0.5f + off, 8, 4, 103u);
        // The noise bends the phase of the sine, so straight stripes along the plank turn into
        // wavy growth rings.
        const float rings = 0.5f + 0.5f * std::sin((fx * 6.0f + grain * 14.0f) * kPi);
        const float gap = smooth(0.0f, 0.05f, std::min(fx, 1 - fx));
        // Plank ends at staggered heights.
        const float endv = std::fmod(v + k * 0.7f, 0.5f) * 2.0f;
        // Each plank is split twice down the tile. With k = 0.5 the phase is v + 0.35, so the ends
        // fall at v = 0.15 and 0.65; the spacing of one half lets them repeat across the tile's
        // edge.
        const float end = smooth(0.0f, 0.02f, std::min(endv, 1 - endv));
        Rgb wood = mix(Rgb{0.5f, 0.35f, 0.19f}, Rgb{0.36f, 0.24f, 0.12f}, rings * 0.6f) * (0.8f + 0.3f * k);
        wood = mix(wood, Rgb{0.42f, 0.4f, 0.36f}, 0.35f * grime(u, v, 107u));  // weathered grey
        // Gaps and plank ends fall to a quarter of the brightness instead of black.
        c = wood * (0.25f + 0.75f * gap * end);
        h = 0.2f + 0.7f * gap * end + 0.1f * rings;
    });
}

void material_cloth(Image& img) {
    paint(img, [](float u, float v, int, int, Rgb& c, float& h) {
        const float t = 96.0f;
        const float wx = std::sin(u * t * kPi * 2.0f), wy = std::sin(v * t * kPi * 2.0f);
        // The checker cells are half a sine period wide, so each holds exactly one hump of |sin|.
        // 192 cells a side is an even number, which keeps the alternation going across the tile's
        // edge.
        const bool over = (static_cast<int>(u * t * 2.0f) + static_cast<int>(v * t * 2.0f)) % 2 == 0;
        // Shows the thread that runs on top in this cell; the height uses the same value, so light
        // and relief agree.
        const float weave = over ? std::fabs(wx) : std::fabs(wy);
        const float n = fbm(u, v, 8, 5, 111u);
        const float dirt = smooth(0.5f, 0.75f, fbm(u, v, 4, 4, 113u));
        Rgb cloth = Rgb{0.5f, 0.46f, 0.33f} * (0.85f + 0.25f * n) * (0.85f + 0.15f * weave);
        c = mix(cloth, Rgb{0.26f, 0.22f, 0.16f}, dirt * 0.7f);
        h = 0.4f + 0.4f * weave + 0.2f * n;
    });
}

void material_ground(Image& img) {
    paint(img, [](float u, float v, int x, int y, Rgb& c, float& h) {
        const float n = fbm(u, v, 6, 6, 121u);
        float f1, f2;
        worley(u, v, 24, 123u, f1, f2);
        // Solid within 0.3 cells of a feature point and gone beyond 0.42, which gives round
        // stones; the noise factor clears them from whole areas.
        const float stone = smooth(0.42f, 0.3f, f1) * smooth(0.55f, 0.7f, fbm(u, v, 10, 3, 125u));
        const float speck = hash01(x, y, 127u);
        Rgb dirt = mix(Rgb{0.24f, 0.22f, 0.19f}, Rgb{0.16f, 0.15f, 0.13f}, n);
        dirt = mix(dirt, Rgb{0.36f, 0.35f, 0.33f} * (0.8f + 0.3f * speck), stone);
        c = dirt * (0.9f + 0.15f * speck);
        h = 0.4f + 0.2f * n + 0.4f * stone;
    });
}

// A wall of two floors and two bays (6.4 m square): windows with frames and sills, some
// boarded up, some broken, some behind shutters; the rows run from the top of the image.
void facade(Image& img, bool plaster, std::uint32_t seed) {
    // The painter copies plaster and seed. It lays the wall first, then returns from the first
    // window part that covers the texel, so the order of the tests below decides what is in front.
    paint(img, [=](float u, float v, int, int, Rgb& c, float& h) {
        // Wall.
        if (plaster) {
            const float n = fbm(u, v, 8, 6, seed);
            c = Rgb{0.58f, 0.52f, 0.42f} * (0.85f + 0.25f * n);
            h = 0.6f + 0.1f * n;
            float f1, f2;
            worley(u, v, 5, seed + 1u, f1, f2);
            // Round chips around the cell points, kept only where a second noise is high, so the
            // damage gathers in patches.
            const float chip = smooth(0.32f, 0.28f, f1) * smooth(0.6f, 0.7f, fbm(u, v, 6, 3, seed + 2u));
            if (chip > 0) {  // plaster fallen off, brick behind
                Rgb b;
                float bh;
                // Seed and brick count match the plain brick wall's, so the masonry showing
                // through has the same scale.
                brick_at(u, v, 24, 80, seed + 3u, Rgb{0.42f, 0.21f, 0.15f}, b, bh);
                c = mix(c, b, chip);
                // Exposed brick ends up between 0.3 and 0.5, below the plaster's 0.6 or more, so
                // the chip reads as a hollow.
                h = h * (1 - chip) + (0.3f + 0.2f * bh) * chip;
            }
        } else {
            brick_at(u, v, 24, 80, seed + 3u, Rgb{0.44f, 0.22f, 0.16f}, c, h);
        }
        // Applied before the windows, whose parts overwrite the colour and so carry no streaks.
        c = c * (1.0f - 0.35f * grime(u, v, seed + 4u));
        // Window bays: two across, two floors down.
        const float bx = u * 2.0f, by = v * 2.0f;
        const int ix = static_cast<int>(bx), iy = static_cast<int>(by);
        const float fx = bx - static_cast<float>(ix), fy = by - static_cast<float>(iy);  // fy 0 at the top of a floor
        // A window 1.3 m wide and 1.6 m tall, its sill 0.9 m above the floor (3.2 m floors).
        const float wx0 = 0.3f, wx1 = 0.7f, wy0 = 1.0f - (0.9f + 1.6f) / 3.2f, wy1 = 1.0f - 0.9f / 3.2f;
        const float frame = 0.022f;
        // The hash can be exactly 1, which gives 5; that matches none of the tests below and ends
        // up as plain glass. The seed alone decides which of the four windows gets which kind.
        const int kind = static_cast<int>(hash01(ix, iy, seed + 5u) * 5.0f);  // 0-1 glass, 2 broken, 3 boarded, 4 shutters
        // Lintel and sill.
        if (fx > wx0 - 0.03f && fx < wx1 + 0.03f && fy > wy1 && fy < wy1 + 0.035f) {
            c = Rgb{0.55f, 0.53f, 0.5f} * (0.9f + 0.1f * fbm(u, v, 32, 2, seed + 6u));
            h = 0.95f;
            return;
        }
        if (fx > wx0 - 0.02f && fx < wx1 + 0.02f && fy > wy0 - 0.03f && fy < wy0) {
            c = Rgb{0.45f, 0.44f, 0.42f};
            h = 0.9f;
            return;
        }
        if (fx < wx0 || fx > wx1 || fy < wy0 || fy > wy1) return;
        // Position within the opening, 0..1 on both axes, with ly = 0 at the top.
        const float lx = (fx - wx0) / (wx1 - wx0), ly = (fy - wy0) / (wy1 - wy0);
        // An outer border plus a centre post and a crossbar at 0.38 of the height. Shutters and
        // boards return before it is used, so they cover the frame.
        const bool on_frame = lx < frame * 2.5f || lx > 1 - frame * 2.5f || ly < frame * 2.0f || ly > 1 - frame * 2.0f ||
                              std::fabs(lx - 0.5f) < frame || std::fabs(ly - 0.38f) < frame;
        if (kind == 4) {  // shutters: horizontal slats, faded paint
            const Rgb paint_col = hash01(ix, iy, seed + 7u) > 0.5f ? Rgb{0.2f, 0.32f, 0.26f} : Rgb{0.22f, 0.27f, 0.36f};
            // A ramp repeated 14 times. It drives both shade and height, so each slat looks
            // tilted.
            const float slat = std::fmod(ly * 14.0f, 1.0f);
            const float peel = smooth(0.55f, 0.65f, fbm(u, v, 16, 4, seed + 8u));
            // The last factor draws the dark slit where the two leaves meet.
            c = mix(paint_col, Rgb{0.4f, 0.36f, 0.3f}, peel) * (0.65f + 0.35f * slat) * (std::fabs(lx - 0.5f) < 0.01f ? 0.4f : 1.0f);
            h = 0.5f + 0.3f * slat;
            return;
        }
        if (kind == 3) {  // boarded up: planks nailed across
            const float plank = std::fmod(ly * 5.0f + lx * 0.6f, 1.0f);
            // The whole part of the same expression whose fraction is `plank`, so the shade
            // changes exactly at the gap between boards. The lx term tilts them; ix + iy * 7 tells
            // the windows apart.
            const float k = hash01(static_cast<int>(ly * 5.0f + lx * 0.6f), ix + iy * 7, seed + 9u);
            // Compressing u and stretching v draws the noise out sideways, along the boards.
            const float grain = fbm(u * 0.5f, v * 4.0f, 16, 3, seed + 10u);
            c = Rgb{0.42f, 0.3f, 0.17f} * (0.7f + 0.4f * k) * (0.8f + 0.3f * grain) * (plank < 0.08f ? 0.2f : 1.0f);
            h = plank < 0.08f ? 0.3f : 0.75f;
            return;
        }
        if (on_frame) {
            c = Rgb{0.5f, 0.49f, 0.46f} * (0.85f + 0.2f * fbm(u, v, 32, 2, seed + 11u));
            h = 0.7f;
            return;
        }
        // Glass: dark, a sky reflection down the pane; broken panes show the dark room.
        Rgb glass = mix(Rgb{0.16f, 0.19f, 0.24f}, Rgb{0.04f, 0.05f, 0.07f}, ly);
        // A slanted band of light around lx = 0.6 * ly + 0.2, fading to nothing 0.25 to either
        // side.
        glass = glass + Rgb{0.08f, 0.09f, 0.1f} * smooth(0.25f, 0.0f, std::fabs(lx - ly * 0.6f - 0.2f));
        if (kind == 2) {
            float f1, f2;
            worley(u, v, 20, seed + 12u, f1, f2);
            // Turned into a hard 0 or 1, which amounts to f1 < 0.4, so that the glass breaks off
            // with a sharp edge.
            const float hole = smooth(0.45f, 0.35f, f1) > 0.5f ? 1.0f : 0.0f;
            glass = mix(glass, Rgb{0.015f, 0.015f, 0.02f}, hole);
        }
        c = glass;
        h = 0.15f;
    });
}

// The ground floor: a rolling shutter, a door and a sign band in the lower half (3.2 m);
// the wall above it in the upper half.
void shopfront(Image& img, std::uint32_t seed) {
    paint(img, [=](float u, float v, int, int, Rgb& c, float& h) {
        brick_at(u, v, 24, 80, seed, Rgb{0.3f, 0.27f, 0.25f}, c, h);
        c = c * (1.0f - 0.4f * grime(u, 1 - v, seed + 1u));
        // The upper half is finished as bare wall. The fixtures below stand in rectangles that do
        // not overlap, so their order is free; texels outside them keep the brick.
        if (v < 0.5f) return;
        // The image covers 6.4 m and its rows run down, so v = 0.75 is 1.6 m above the ground.
        const float y = (1.0f - v) * 6.4f;  // metres above the ground
        const float x = u * 6.4f;
        const float n = fbm(u, v, 16, 4, seed + 2u);
        if (y > 2.55f && y < 3.05f && x > 0.2f && x < 6.2f) {  // sign band
            c = Rgb{0.12f, 0.13f, 0.15f} * (0.8f + 0.4f * n);
            // Blocks 0.25 m wide every 0.45 m stand in for lettering, with no readable text.
            const bool letter = std::fmod(x * 2.2f, 1.0f) < 0.55f && y > 2.68f && y < 2.92f && x > 0.8f && x < 5.4f;
            // High noise fades the block back to the band colour, as if the paint had worn off.
            if (letter) c = mix(Rgb{0.62f, 0.52f, 0.3f}, c, smooth(0.5f, 0.7f, n));
            h = 0.85f;
            return;
        }
        if (x > 0.3f && x < 4.1f && y < 2.5f) {  // rolling shutter, half rusted, sprayed on
            const float rib = std::fmod(y * 12.0f, 1.0f);
            // The height term adds 0.15 at the ground and takes away 0.15 at the top, so rust
            // gathers towards the bottom.
            const float rust = smooth(0.5f, 0.7f, n + 0.3f * (0.5f - y / 2.5f));
            c = mix(Rgb{0.42f, 0.44f, 0.46f}, Rgb{0.36f, 0.17f, 0.07f}, rust) * (0.7f + 0.3f * std::sin(rib * kPi));
            // A soft line where the height equals 1.1 m plus a sine wave: the absolute value is
            // the vertical distance from that curve, and the paint ends at 0.05.
            const float spray = smooth(0.05f, 0.0f, std::fabs(std::sin(x * 2.0f + y * 1.3f) * 0.5f - (y - 1.1f)));
            if (x > 1.0f && x < 3.4f) c = mix(c, Rgb{0.55f, 0.1f, 0.08f}, spray * 0.8f);
            h = 0.4f + 0.3f * std::sin(rib * kPi);
            // Darkens the lowest 6 cm, where the shutter meets the ground.
            if (y < 0.06f) c = c * 0.5f;
            return;
        }
        if (x > 4.6f && x < 5.7f && y < 2.2f) {  // a door, its panel and handle
            // 8 cm on both sides and along the top; there is no frame at the foot.
            const bool frame = x < 4.68f || x > 5.62f || y > 2.12f;
            c = frame ? Rgb{0.3f, 0.3f, 0.3f} : Rgb{0.33f, 0.22f, 0.13f} * (0.8f + 0.3f * n);
            if (!frame && x > 4.8f && x < 5.5f && y > 1.2f && y < 1.95f) c = Rgb{0.05f, 0.06f, 0.07f};
            if (x > 5.45f && x < 5.52f && y > 0.95f && y < 1.05f) c = Rgb{0.6f, 0.58f, 0.5f};
            h = frame ? 0.8f : 0.35f;
            return;
        }
    });
}

// ---------------------------------------------------------------- effect sheets

// 2x2 cells; f paints one cell with (x, y) in -1..1 from its centre.
void sheet(Image& img, const std::function<void(int cell, float x, float y, Rgb& c, float& a)>& f) {
    // Width and height must be even, or the last column or row would be counted as part of a
    // further cell.
    const int cw = img.w / 2, ch = img.h / 2;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Cells count along the rows: 0 and 1 at the top, 2 and 3 below.
            const int cell = (y / ch) * 2 + x / cw;
            const float lx = (static_cast<float>(x % cw) + 0.5f) / static_cast<float>(cw) * 2 - 1;
            const float ly = (static_cast<float>(y % ch) + 0.5f) / static_cast<float>(ch) * 2 - 1;
            const std::size_t i = img.at(x, y);
            // Starts transparent, so a painter has to set alpha for its shape to show. Heights are
            // left alone, as sheets get no normal map.
            img.a[i] = 0;
            f(cell, lx, ly, img.c[i], img.a[i]);
            // Keep the edge texels clear so mip levels do not bleed between cells.
            if (x % cw < 2 || x % cw >= cw - 2 || y % ch < 2 || y % ch >= ch - 2) img.a[i] = 0;
        }
}

// Irregular splat: a blob with droplets flung out along rays.
float splat(float x, float y, std::uint32_t seed, float core) {
    const float r = std::hypot(x, y), ang = std::atan2(y, x);
    // Noise read along the angle varies the radius between 0.8 and 1.15 times core, so 0.35 gives
    // 0.28 to about 0.40.
    const float edge = core * (0.8f + 0.35f * vnoise(ang * 2.0f + 10.0f, 0.5f, 13, seed));
    float a = smooth(edge + 0.04f, edge - 0.04f, r);
    for (int k = 0; k < 9; ++k) {
        // The second hash argument serves as a channel number: 0 for the direction, 1 for the
        // distance, 2 for the size. The same droplets therefore come out for every texel, which
        // they must, since each texel works them out afresh.
        const float da = hash01(k, 0, seed) * 2 * kPi, dd = core + 0.15f + 0.5f * hash01(k, 1, seed);
        const float dr = 0.03f + 0.07f * hash01(k, 2, seed);
        const float dx = x - std::cos(da) * dd, dy = y - std::sin(da) * dd;
        // Taking the maximum joins overlapping shapes without making them denser than one.
        a = std::max(a, smooth(dr + 0.02f, dr - 0.02f, std::hypot(dx, dy)));
    }
    return a;
}

void decals(Image& img) {
    sheet(img, [](int cell, float x, float y, Rgb& c, float& a) {
        const float r = std::hypot(x, y);
        // Maps the cell to 0..1 for the noise; adding the cell number to the seed gives each decal
        // its own pattern.
        const float n = fbm(x * 0.5f + 0.5f, y * 0.5f + 0.5f, 8, 4, 201u + static_cast<std::uint32_t>(cell));
        switch (cell) {
        case 0: {  // bullet hole: a dark pit, a chipped light ring, radial cracks
            const float ang = std::atan2(y, x);
            // Only the peaks of the noise around the circle pass 0.85, which leaves a few thin
            // rays; the second factor lets them fade outwards.
            const float cracks = smooth(0.85f, 1.0f, vnoise(ang * 3.0f + 5.0f, 0.0f, 19, 203u)) * smooth(0.9f, 0.2f, r);
            const float ring = smooth(0.55f, 0.3f, r);
            const float pit = smooth(0.24f, 0.16f, r);
            c = mix(Rgb{0.5f, 0.48f, 0.44f} * (0.8f + 0.3f * n), Rgb{0.03f, 0.03f, 0.03f}, std::max(pit, cracks * 0.7f));
            // The alpha is the strongest of the three parts, so cracks can reach beyond the
            // chipped ring.
            a = std::max(std::max(ring * 0.85f * (0.6f + 0.4f * n), pit), cracks * 0.8f);
            break;
        }
        case 1: {  // blood splat
            a = splat(x, y, 211u, 0.35f) * (0.75f + 0.25f * n);
            c = Rgb{0.43f, 0.04f, 0.04f} * (0.7f + 0.4f * n);
            break;
        }
        case 2: {  // pool of blood, darker in the middle
            const float ang = std::atan2(y, x);
            // The outline wobbles between about 0.58 and 0.79 of the cell's half width, so the
            // pool stays clear of the border.
            const float edge = 0.72f * (0.8f + 0.3f * vnoise(ang * 1.5f + 3.0f, 0.0f, 9, 221u));
            a = smooth(edge + 0.05f, edge - 0.05f, r) * 0.92f;
            c = mix(Rgb{0.4f, 0.03f, 0.03f}, Rgb{0.2f, 0.01f, 0.01f}, smooth(0.6f, 0.0f, r)) * (0.85f + 0.2f * n);
            break;
        }
        default: {  // scorch
            // Adding noise to the radius before the soft step makes the burn's edge ragged.
            a = smooth(0.95f, 0.2f, r + 0.25f * (n - 0.5f)) * 0.9f;
            c = Rgb{0.03f, 0.025f, 0.02f} * (0.6f + 0.8f * n);
            break;
        }
        }
    });
}

void particles(Image& img) {
    sheet(img, [](int cell, float x, float y, Rgb& c, float& a) {
        const float r = std::hypot(x, y);
        const float n = fbm(x * 0.5f + 0.5f, y * 0.5f + 0.5f, 4, 5, 301u + static_cast<std::uint32_t>(cell));
        switch (cell) {
        case 0:  // smoke puff: soft, lumpy, white (the system tints it)
            a = smooth(1.0f, 0.2f, r + 0.45f * (n - 0.5f)) * (0.55f + 0.45f * n);
            c = Rgb{1, 1, 1} * (0.75f + 0.25f * n);
            break;
        case 1: {  // spark: a hot core and a four-point star
            // Each arm is a narrow falloff across one axis times a long one along it; the maximum
            // of both makes the star.
            const float star = std::max(smooth(0.12f, 0.0f, std::fabs(x)) * smooth(1.0f, 0.0f, std::fabs(y)),
                                        smooth(0.12f, 0.0f, std::fabs(y)) * smooth(1.0f, 0.0f, std::fabs(x)));
            a = std::max(smooth(0.35f, 0.0f, r), star);
            c = Rgb{1, 1, 1};
            break;
        }
        case 2:  // blood drop: a dense blob with satellites
            // Scaling the position by 1.3 shrinks the shape. The farthest droplet can reach 0.4 +
            // 0.65 + 0.12 = 1.17, within the 1.3 that the cell now spans on each axis.
            a = splat(x * 1.3f, y * 1.3f, 311u, 0.4f);
            c = Rgb{1, 1, 1} * (0.8f + 0.2f * n);
            break;
        default:  // fire: a bright core, ragged flame edge
            a = smooth(0.95f, 0.3f, r + 0.5f * (n - 0.5f));
            c = mix(Rgb{1.0f, 0.45f, 0.1f}, Rgb{1.0f, 0.92f, 0.6f}, smooth(0.7f, 0.0f, r));
            break;
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: texgen OUT_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = argv[1];
    std::error_code ec;
    // Does not throw; if the directory cannot be made, the saves below fail and are reported at
    // the end.
    fs::create_directories(out, ec);
    struct Material {
        const char* name;
        // Side of the square image in texels.
        int size;
        float strength;  // normal map bumpiness
        std::function<void(Image&)> make;
    };
    const std::vector<Material> materials = {
        {"brick", 512, 6.0f, material_brick},
        {"concrete", 512, 4.0f, material_concrete},
        {"asphalt", 512, 4.0f, material_asphalt},
        {"pavement", 512, 5.0f, material_pavement},
        {"rust", 512, 5.0f, material_rust},
        {"wood", 512, 5.0f, material_wood},
        {"cloth", 512, 3.0f, material_cloth},
        {"ground", 512, 4.0f, material_ground},
        {"facade_brick", 1024, 8.0f, [](Image& i) { facade(i, false, 401u); }},
        {"facade_plaster", 1024, 8.0f, [](Image& i) { facade(i, true, 411u); }},
        {"shopfront", 1024, 8.0f, [](Image& i) { shopfront(i, 421u); }},
    };
    std::ofstream index(out / "index.txt");
    bool ok = true;
    for (const Material& m : materials) {
        // A fresh image for each material, so nothing carries over from the one before.
        Image img(m.size, m.size);
        m.make(img);
        // The &= does not short-circuit, so the remaining images are still written after one has
        // failed.
        ok &= save_albedo(img, (out / (std::string(m.name) + "_albedo.png")).string());
        ok &= save_normal(img, (out / (std::string(m.name) + "_normal.png")).string(), m.strength);
        index << m.name << "\n";
    }
    // Cells of 256 texels here and 128 for the particles. The sheets are saved as albedo with
    // alpha only and are not listed in the index.
    Image d(512, 512);
    decals(d);
    ok &= save_albedo(d, (out / "decals.png").string());
    Image p(256, 256);
    particles(p);
    ok &= save_albedo(p, (out / "particles.png").string());
    if (!ok) {
        std::fprintf(stderr, "texgen: cannot write into %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}
