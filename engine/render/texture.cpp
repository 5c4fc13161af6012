/*
 * Builds RGBA textures, four bytes per pixel in main memory, from image files, encoded bytes, a
 * flat colour or small shape functions, and keeps them findable. The builders end in the Texture
 * constructor, which gives a fresh id; set_pixels() keeps that id and raises the version instead.
 * Handles are derived from ids and hold textures weakly, so get() finds a texture only after
 * handle() has seen it and while someone else owns it. The name, asset and sprite maps hold strong
 * references, and the last two also remember failed lookups.
 */
#include "engine/render/texture.h"

#include <stb_image.h>

#include <atomic>
#include <filesystem>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/render/gl_backend.h"

namespace engine {

namespace {
// Starts at 1 because handle() returns 0 for a null texture.
std::atomic<std::uint64_t> g_next_id{1};

// Clamps first, so out-of-range input cannot wrap in the byte; 0.5 gives 127.5, which rounds to
// 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(math::clamp01(v) * 255.0f)); }

// Coverage of a shape at a pixel, for the sprite builders: -> alpha 0..1.
using Shape = float (*)(float x, float y);  // x, y in -1..1, y up

// Falls from 1 at d = -1/64 to 0 at d = 1/64. That span of 1/32 is one pixel of a 64-pixel sprite
// covering -1..1, so edges are antialiased over about one pixel.
float smooth_edge(float d) { return math::clamp01(0.5f - d * 32.0f); }  // d: signed distance, <0 inside

float shape_white(float, float) { return 1.0f; }
float shape_circle(float x, float y) { return smooth_edge(std::sqrt(x * x + y * y) - 0.97f); }
// A band 0.12 to each side of radius 0.85, so from 0.73 to 0.97.
float shape_ring(float x, float y) {
    float r = std::sqrt(x * x + y * y);
    return smooth_edge(std::fabs(r - 0.85f) - 0.12f);
}
// Distance to a core square of half-size 0.7, grown by 0.27: sides sit at 0.97 and corners are
// arcs of radius 0.27. Inside the core both q values are 0, giving full coverage.
float shape_rounded(float x, float y) {
    float qx = std::max(std::fabs(x) - 0.7f, 0.0f), qy = std::max(std::fabs(y) - 0.7f, 0.0f);
    return smooth_edge(std::sqrt(qx * qx + qy * qy) - 0.27f);
}
float shape_crosshair(float x, float y) {
    float ax = std::fabs(x), ay = std::fabs(y);
    bool h = ay < 0.06f && ax > 0.25f && ax < 0.95f;
    bool v = ax < 0.06f && ay > 0.25f && ay < 0.95f;
    return (h || v) ? 1.0f : 0.0f;
}
float shape_arrow(float x, float y) {
    // Points right: a triangle head and a shaft.
    bool head = x > 0.0f && x < 0.9f && std::fabs(y) < (0.9f - x) * 0.9f;
    bool shaft = x > -0.9f && x <= 0.0f && std::fabs(y) < 0.22f;
    return (head || shaft) ? 1.0f : 0.0f;
}
// A circle whose height is bent by the root of |x|, which lifts the sides and leaves a notch: the
// top is at y = 0.5 for x = 0 but near 0.72 for x = 0.5.
float shape_heart(float x, float y) {
    float yy = y * 1.2f + 0.25f - std::sqrt(std::fabs(x)) * 0.6f;
    return smooth_edge(std::sqrt(x * x + yy * yy) - 0.85f);
}
float shape_gradient(float, float y) { return 0.5f + 0.5f * y; }
// Zero out to radius 0.5 and full from 1.2, so the corners (about 1.41) are solid while the middle
// of a side (1.0) reaches about 0.71.
float shape_vignette(float x, float y) { return math::clamp01((std::sqrt(x * x + y * y) - 0.5f) / 0.7f); }

const std::map<std::string, Shape>& shapes() {
    static const std::map<std::string, Shape> m = {
        {"white", shape_white},       {"circle", shape_circle},   {"ring", shape_ring},
        {"rounded", shape_rounded},   {"crosshair", shape_crosshair}, {"arrow", shape_arrow},
        {"heart", shape_heart},       {"gradient", shape_gradient}, {"vignette", shape_vignette},
    };
    return m;
}

TextureRef build_sprite(const std::string& name, Shape shape) {
    // White is the same everywhere, so a few pixels are enough.
    const int n = name == "white" ? 4 : 64;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres: with n = 64, x = 0 maps to -0.984. fy is flipped because
            // row 0 is the top while shapes have y up.
            float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(n) * 2.0f - 1.0f;
            float fy = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(n) * 2.0f;
            std::size_t i = static_cast<std::size_t>((y * n + x) * 4);
            // Colour stays white even where alpha is 0, so blending neighbouring pixels brings in
            // no dark fringe.
            px[i] = px[i + 1] = px[i + 2] = 255;
            px[i + 3] = to_byte(shape(fx, fy));
        }
    return std::make_shared<Texture>(n, n, std::move(px), name);
}
}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : name_(std::move(name)), width_(width), height_(height), pixels_(std::move(rgba)), id_(g_next_id++) {
    if (pixels_.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u) {
        ENGINE_CHECK(false, "texture " << name_ << ": pixel data does not match " << width_ << "x" << height_);
        // Replaces mismatched data with opaque white of the stated size, since pixel() indexes by
        // width and height without checking the buffer. Negative sides count as 0 here.
        pixels_.assign(static_cast<std::size_t>(std::max(width_, 0)) * static_cast<std::size_t>(std::max(height_, 0)) * 4u, 255);
    }
}

TextureRef Texture::load(const std::string& path) {
    int w = 0, h = 0, c = 0;
    // The 4 makes the decoder expand any image to RGBA; c receives the file's own channel count
    // and is not used.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &c, 4);
    if (!data) {
        log::warning(str("texture: cannot read image ", path, ": ", stbi_failure_reason()));
        return nullptr;
    }
    std::vector<std::uint8_t> px(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(px), path);
}

TextureRef Texture::load_asset(const std::string& relative) {
    const std::string path = asset_dir() + "/" + relative;
    std::error_code ec;
    // The error_code overload reports trouble through ec instead of throwing.
    if (!std::filesystem::exists(path, ec)) return nullptr;  // the caller names what it lacks
    return load(path);
}

TextureRef Texture::from_memory(const std::uint8_t* bytes, std::size_t size, std::string name) {
    // The decoder takes its length as an int, so larger sizes are refused before the cast.
    if (!bytes || size == 0 || size > 0x7fffffffu) return nullptr;
    int w = 0, h = 0, c = 0;
    unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &c, 4);
    if (!data) {
        log::warning(str("texture: cannot decode image ", name, ": ", stbi_failure_reason()));
        return nullptr;
    }
    std::vector<std::uint8_t> px(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(px), std::move(name));
}

TextureRef Texture::solid(Vec4 c, int size) {
    size = std::max(1, size);
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = to_byte(c.r);
        px[i + 1] = to_byte(c.g);
        px[i + 2] = to_byte(c.b);
        px[i + 3] = to_byte(c.a);
    }
    return std::make_shared<Texture>(size, size, std::move(px), "solid");
}

// Replaces size and content together; rgba must hold width * height * 4 bytes. Invalid arguments
// leave the texture and its version unchanged.
void Texture::set_pixels(int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return;
    width_ = width;
    height_ = height;
    pixels_.assign(rgba, rgba + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    ++version_;
}

// Outside the image the result is transparent black, not the nearest edge pixel.
Vec4 Texture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Vec4(0.0f);
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4u;
    return Vec4(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]) / 255.0f;
}

namespace textures {
namespace {
std::map<unsigned, std::weak_ptr<Texture>>& by_handle() {
    static std::map<unsigned, std::weak_ptr<Texture>> m;
    return m;
}
std::map<std::string, TextureRef>& by_name() {
    static std::map<std::string, TextureRef> m;
    return m;
}
}  // namespace

unsigned handle(const TextureRef& t) {
    if (!t) return 0;
    unsigned h = static_cast<unsigned>(t->id());
    auto& m = by_handle();
    // Weak, so registering a texture does not keep it alive. The new entry survives the sweep
    // below because the caller still holds t.
    m[h] = t;
    // Forget dead entries now and then so the map stays small.
    if (m.size() % 64 == 0)
        for (auto it = m.begin(); it != m.end();) it = it->second.expired() ? m.erase(it) : std::next(it);
    return h;
}

TextureRef get(unsigned h) {
    auto it = by_handle().find(h);
    return it == by_handle().end() ? nullptr : it->second.lock();
}

// A null texture removes the name; otherwise the map becomes a co-owner and any earlier texture of
// that name is released.
void put(const std::string& name, const TextureRef& t) {
    if (t)
        by_name()[name] = t;
    else
        by_name().erase(name);
}

TextureRef named(const std::string& name) {
    auto it = by_name().find(name);
    return it == by_name().end() ? nullptr : it->second;
}
// The cache key is file plus size limit, with limit 0 for the full image, so several limits share
// one decode. Callers get shared textures: changing one changes it for all its holders.
TextureRef asset(const std::string& file, int max_size) {
    static std::map<std::pair<std::string, int>, TextureRef> cache;
    const auto key = std::make_pair(file, max_size);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    TextureRef full;
    if (auto it = cache.find({file, 0}); it != cache.end()) full = it->second;
    if (!full) {
        full = Texture::load(asset_dir() + "/textures/" + file);
        if (!full) {
            // Remembers the failure for this limit, so repeated requests neither read the disk nor
            // warn again.
            cache[key] = nullptr;
            return nullptr;
        }
        full->repeat = true;
        full->mipmaps = true;
        cache[{file, 0}] = full;
    }
    int w = full->width(), h = full->height();
    if (max_size <= 0 || (w <= max_size && h <= max_size)) {
        cache[key] = full;
        return full;
    }
    // Box-filter halvings of the full image.
    std::vector<std::uint8_t> px = full->pixels();
    // Halves both sides to keep the proportions: 1024x512 with a limit of 256 becomes 512x256,
    // then 256x128. It stops once a side is 1, even if the other is still over the limit. An odd
    // last row or column is dropped.
    while ((w > max_size || h > max_size) && w > 1 && h > 1) {
        const int nw = w / 2, nh = h / 2;
        std::vector<std::uint8_t> half(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * 4u);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c) {
                    auto at = [&](int xx, int yy) {
                        return static_cast<int>(px[(static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(xx)) * 4u + static_cast<std::size_t>(c)]);
                    };
                    // Adding 2 before dividing by 4 rounds to nearest: 255, 255, 0, 0 sum to 510
                    // and give 128. Alpha is averaged like the colours, without weighting them.
                    const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
                    half[(static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) + static_cast<std::size_t>(x)) * 4u + static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>((sum + 2) / 4);
                }
        px = std::move(half);
        // Changed only after the whole pass, because at() uses w as the row stride of the source.
        w = nw;
        h = nh;
    }
    auto t = std::make_shared<Texture>(w, h, std::move(px), full->name());
    t->repeat = true;
    t->mipmaps = true;
    cache[key] = t;
    return t;
}

// Averages each channel over all pixels, transparent ones included, and scales to 0..1. An empty
// texture gives opaque white, avoiding a division by zero.
Vec4 mean_colour(const Texture& t) {
    const auto& px = t.pixels();
    double sum[4] = {0, 0, 0, 0};
    const std::size_t n = px.size() / 4;
    if (!n) return Vec4(1.0f);
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) sum[c] += px[i * 4 + static_cast<std::size_t>(c)];
    const double k = 1.0 / (255.0 * static_cast<double>(n));
    return Vec4(static_cast<float>(sum[0] * k), static_cast<float>(sum[1] * k), static_cast<float>(sum[2] * k),
                static_cast<float>(sum[3] * k));
}

}  // namespace textures

namespace sprites {
bool exists(const std::string& name) { return shapes().count(name) > 0; }

TextureRef get(const std::string& name) {
    static std::map<std::string, TextureRef> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    auto s = shapes().find(name);
    if (s == shapes().end()) {
        log::warning(str("sprites: no sprite named \"", name, "\", using white"));
        TextureRef white = get("white");
        // Stored under the unknown name, so the warning comes once per name. The nested get() ends
        // because "white" is in the shape table.
        cache[name] = white;
        return white;
    }
    TextureRef t = build_sprite(name, s->second);
    cache[name] = t;
    return t;
}
}  // namespace sprites

}  // namespace engine
