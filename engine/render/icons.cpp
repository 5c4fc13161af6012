/*
 * Turns an icon name and a drawn height into a texture, loading each PNG on first request and
 * answering later ones from a shared map. The path built from the current folder, bare name and
 * chosen height is the map key, so repeated lookups skip the disk. When nothing can be read, the
 * placeholder is stored under the same key, which also keeps the warning from repeating. Changing
 * the folder empties the map.
 */
#include "engine/render/icons.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/log.h"
#include "engine/render/gl_backend.h"

namespace engine::icons {

namespace fs = std::filesystem;

namespace {

std::string g_dir;  // set_dir's folder, "" for the default
// Keys are full file paths, plus "missing:NAME" for icons of which no size could be read.
std::map<std::string, TextureRef, std::less<>>& cache() {
    static std::map<std::string, TextureRef, std::less<>> c;
    return c;
}

// Dropping the prefix gives "cash" and "icon/cash" the same path and so the same cache entry.
std::string_view bare(std::string_view name) {
    return is_icon(name) ? name.substr(kPrefix.size()) : name;
}

// Our own files: a damaged one is logged by the loader and then counts as missing.
TextureRef read(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return nullptr;
    return Texture::load(path);
}

TextureRef missing(const std::string& key, const std::string& path) {
    log::warning(str("icons: missing icon file ", path, "; drawing a placeholder"));
    TextureRef p = placeholder();
    cache()[key] = p;
    return p;
}

}  // namespace

bool is_icon(std::string_view sprite) { return sprite.starts_with(kPrefix) && sprite.size() > kPrefix.size(); }

std::string sprite(std::string_view name) { return std::string(kPrefix) + std::string(name); }

std::string dir() {
    if (!g_dir.empty()) return g_dir;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("OVERRUN_ICON_DIR"); env && *env) return env;
    return (fs::path(asset_dir()) / "icons").string();
}

void set_dir(const std::string& d) {
    g_dir = d;
    cache().clear();
}

std::string file(std::string_view name, float pixels) {
    // Starts at the tallest height, which stays when none covers the request: 65 pixels gives 128,
    // 300 gives 256. The first match is the smallest because kHeights ascends.
    int h = kHeights[std::size(kHeights) - 1];
    for (int k : kHeights)
        if (static_cast<float>(k) >= pixels) {
            h = k;
            break;
        }
    return (fs::path(dir()) / (std::string(bare(name)) + "_" + std::to_string(h) + ".png")).string();
}

TextureRef get(std::string_view name, float pixels) {
    const std::string want = file(name, pixels);
    if (auto it = cache().find(want); it != cache().end()) return it->second;
    // The size asked for, else the nearest other one the folder has.
    TextureRef t = read(want);
    if (!t)
        for (int k : kHeights)
            if ((t = read(file(name, static_cast<float>(k))))) break;
    if (!t) {
        // Every size of a missing icon is the same placeholder and the same one warning.
        const std::string any = "missing:" + std::string(bare(name));
        if (auto it = cache().find(any); it != cache().end()) return cache()[want] = it->second;
        TextureRef p = missing(any, want);
        return cache()[want] = p;
    }
    // Stored under the path asked for even if another size was read, so the search is not
    // repeated.
    return cache()[want] = t;
}

TextureRef picture(std::string_view name) {
    const std::string path = (fs::path(dir()) / (std::string(bare(name)) + ".png")).string();
    if (auto it = cache().find(path); it != cache().end()) return it->second;
    if (TextureRef t = read(path)) return cache()[path] = t;
    return missing(path, path);
}

// Built once and shared by every caller. Squares are 8 pixels wide inside a 2 pixel frame: (2,2)
// has square sum 0 and is magenta, (8,2) has sum 1 and is dark.
TextureRef placeholder() {
    static const TextureRef p = [] {
        constexpr int n = 32;
        std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                std::uint8_t* q = &px[static_cast<std::size_t>((y * n + x) * 4)];
                const bool frame = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
                const bool magenta = ((x / 8) + (y / 8)) % 2 == 0;
                q[0] = frame ? 255 : magenta ? 255 : 20;
                q[1] = frame ? 255 : magenta ? 0 : 20;
                q[2] = frame ? 255 : magenta ? 200 : 20;
                q[3] = 255;
            }
        auto t = std::make_shared<Texture>(n, n, std::move(px), "icon placeholder");
        t->linear_filter = false;
        return t;
    }();
    return p;
}

}  // namespace engine::icons
