/*
 * Turns sound names into files and shares the loaded clips through a cache. A lookup tries the
 * cache, then the sound folder, then the loader, and only successes are stored. The folder is an
 * override if one is set, else the result of a search made once; changing the override empties
 * both the cache and the record of warnings.
 */
#include "engine/audio/sounds.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/log.h"

#ifndef OVERRUN_ASSET_DIR
#define OVERRUN_ASSET_DIR ""
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string g_dir_override;
std::map<std::string, ClipRef, std::less<>>& cache() {
    static std::map<std::string, ClipRef, std::less<>> c;
    return c;
}
std::set<std::string>& warned() {
    static std::set<std::string> w;
    return w;
}

// Same search as the renderer's fonts: env, beside the executable, then the build folder.
std::string find_sound_dir() {
    if (const char* env = std::getenv("OVERRUN_SOUND_DIR"); env && *env) return env;
    if (const char* env = std::getenv("OVERRUN_ASSET_DIR"); env && *env) return (fs::path(env) / "sounds").string();
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path d = exe.parent_path();
        // Tries the executable's folder and two above it: for /a/b/bin/game that is /a/b/bin, /a/b
        // and /a.
        for (int up = 0; up < 3 && !d.empty(); ++up, d = d.parent_path())
            if (fs::is_directory(d / "sounds", ec)) return (d / "sounds").string();
    }
    return (fs::path(OVERRUN_ASSET_DIR) / "sounds").string();
}
}  // namespace

std::string sound_path(const std::string& name) {
    std::error_code ec;
    fs::path d = Sounds::dir();
    for (const char* ext : {".wav", ".ogg"}) {
        fs::path p = d / (name + ext);
        if (fs::exists(p, ec)) return p.string();
    }
    return {};
}

namespace Sounds {

std::string dir() {
    if (!g_dir_override.empty()) return g_dir_override;
    // Searched on first use and then fixed, so later changes to the environment variables have no
    // effect.
    static const std::string found = find_sound_dir();
    return found;
}

void set_dir(const std::string& d) {
    g_dir_override = d;
    cache().clear();
    warned().clear();
}

ClipRef get(const std::string& name) {
    auto it = cache().find(name);
    if (it != cache().end()) return it->second;
    std::string path = sound_path(name);
    ClipRef c = path.empty() ? nullptr : AudioClip::load(path);
    if (!c) {
        // The insert succeeds only the first time a name fails, which keeps the log to one
        // warning. The failure is not cached, so a file added later is found.
        if (warned().insert(name).second) log::warning(str("audio: no sound named ", name, " in ", dir()));
        return nullptr;
    }
    cache().emplace(name, c);
    return c;
}

ClipRef get_or(const std::string& name, const std::string& fallback) {
    if (ClipRef c = get(name)) return c;
    return get(fallback);
}

std::vector<std::string> names() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir(), ec)) {
        auto ext = e.path().extension();
        if (ext == ".wav" || ext == ".ogg") out.push_back(e.path().stem().string());
    }
    std::sort(out.begin(), out.end());
    // A name present as both .wav and .ogg appears twice; sorting first puts the pair side by side
    // for unique.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace Sounds
}  // namespace engine
