/*
 * Resolves three settings, each on its own, and keeps them in one process-wide Settings object.
 * The getters call load() on first use if nobody has, then fall back to a built-in address or, for
 * the key, an empty string. Values set by hand go into the same object, which is why they outrank
 * the environment and the file.
 */
#include "server/PublisherConfig.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/log.h"

namespace {
struct Settings {
    std::optional<std::string> base, key, store;
    bool loaded = false;
};
// A function-local static is built on first use, so the settings work even when called during
// static initialisation elsewhere.
Settings& settings() {
    static Settings s;
    return s;
}
std::string trim_slash(std::string u) {
    while (!u.empty() && u.back() == '/') u.pop_back();
    return u;
}
const char* env(const char* name) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as not set, so the next source is tried.
    return v && *v ? v : nullptr;
}
}  // namespace

std::filesystem::path PublisherConfig::default_file() {
    if (const char* x = env("XDG_CONFIG_HOME")) return std::filesystem::path(x) / "overrun" / "publisher.json";
    if (const char* h = env("HOME")) return std::filesystem::path(h) / ".config" / "overrun" / "publisher.json";
    // With neither variable set the path is empty, and load() then reads no file.
    return {};
}

void PublisherConfig::load(const std::filesystem::path& file) {
    Settings& s = settings();
    // Set before any reading, so a missing or unreadable file is not tried again by each getter
    // call.
    s.loaded = true;
    std::filesystem::path path = file.empty() ? default_file() : file;
    nlohmann::json doc;
    std::error_code ec;
    // The error_code overload reports an inaccessible path as false instead of throwing.
    if (!path.empty() && std::filesystem::exists(path, ec)) {
        std::ifstream in(path);
        doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_object()) {
            engine::log::warning("PublisherConfig: " + path.string() + " is not a JSON object; ignored");
            doc = nlohmann::json::object();
        }
    }
    // Returns a value only for a string member. With no file read, doc is still null, hence the
    // is_object() tests.
    auto from_file = [&](const char* k) -> std::optional<std::string> {
        auto it = doc.is_object() ? doc.find(k) : doc.end();
        if (doc.is_object() && it != doc.end() && it->is_string()) return it->get<std::string>();
        return std::nullopt;
    };
    // Only an unset value is filled, here and below, so one given by set_base_url() or found by an
    // earlier load() stays until it is set again or reset() runs.
    if (!s.base) {
        if (const char* v = env("OVERRUN_PUBLISHER_URL")) s.base = trim_slash(v);
        else if (auto f = from_file("url")) s.base = trim_slash(*f);
    }
    if (!s.key) {
        if (const char* v = env("OVERRUN_API_KEY")) s.key = v;
        else if (auto f = from_file("key")) s.key = *f;
        else engine::log::warning("PublisherConfig: no API key configured (OVERRUN_API_KEY or the config file)");
    }
    // The store address has no environment variable; it comes from the file or from
    // set_store_url().
    if (!s.store) {
        if (auto f = from_file("store")) s.store = trim_slash(*f);
    }
}

const std::string& PublisherConfig::base_url() {
    static std::string fallback(kDefaultBaseUrl);
    if (!settings().loaded) load();
    // The reference points into the shared settings; copy the string if it must outlive a later
    // set or reset().
    return settings().base ? *settings().base : fallback;
}
const std::string& PublisherConfig::api_key() {
    static const std::string none;
    if (!settings().loaded) load();
    return settings().key ? *settings().key : none;
}
const std::string& PublisherConfig::store_url() {
    static std::string fallback(kDefaultStoreUrl);
    if (!settings().loaded) load();
    return settings().store ? *settings().store : fallback;
}
// Leaves loaded alone, so the next getter still reads the environment and file for the other
// values.
void PublisherConfig::set_base_url(std::string url) { settings().base = trim_slash(std::move(url)); }
void PublisherConfig::set_api_key(std::string key) { settings().key = std::move(key); }
void PublisherConfig::set_store_url(std::string url) { settings().store = trim_slash(std::move(url)); }
// Also clears loaded, so the next getter loads again.
void PublisherConfig::reset() { settings() = Settings{}; }
