/*
 * Stores named floats in a small list searched from the front, where setting a known key
 * overwrites its entry.
 */
#include "engine/render/material.h"

namespace engine {

Material::Material(std::string n, Vec4 colour) : name(std::move(n)), color(colour) {}

void Material::set_float(std::string_view key, float v) {
    // Mirrors the list entry, which is still written below, so progress() needs no search and
    // get_float agrees with it.
    if (key == "_Progress") progress_ = v;
    for (auto& kv : floats_)
        if (kv.first == key) {
            kv.second = v;
            return;
        }
    floats_.emplace_back(std::string(key), v);
}

float Material::get_float(std::string_view key, float fallback) const {
    for (auto& kv : floats_)
        if (kv.first == key) return kv.second;
    return fallback;
}

bool Material::has_float(std::string_view key) const {
    for (auto& kv : floats_)
        if (kv.first == key) return true;
    return false;
}

}  // namespace engine
