#pragma once
// The gun table of data/guns.json: the statistics, clip lengths and poses of the weapon
// slots (one per gun of the roster, gun number = position). Read and checked when the
// player rig is built; the entries' menu sections are game::gun_roster's.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace content {

enum class GunKind { Gun, Knife, Crossbow, Launcher };

struct GunStats {
    int slot = 0;
    std::string name;
    GunKind kind = GunKind::Gun;
    engine::Vec3 colour{0.2f};
    engine::Vec3 size{0.06f, 0.1f, 0.4f};  // body box, metres
    float damage = 50.0f;
    float range = 100.0f;
    float spreadNormal = 0.08f;
    float spreadAim = 0.02f;
    float force = 500.0f;
    int projectiles = 1;
    int magazine = 20;
    int reserve = 200;
    float fireClip = 0.1f;  // seconds at speed 1
    float fireAnimSpeed = 1.1f;
    float reloadClip = 2.0f;
    float readyClip = 0.5f;
    float shellejectdelay = 0.05f;
    bool sniper = false;
    bool casings = true;
    float aimFOV = 45.0f;
    float weaponaimFOV = 20.0f;
    engine::Vec3 normalposition{0.0f};
    engine::Vec3 aimposition{0.0f};
    engine::Vec3 runposition{0.0f};
    engine::Vec3 retractPos{0.0f};
    float runXrotation = 20.0f;
    float runYrotation = 0.0f;
};

struct GunTable {
    std::vector<GunStats> guns;  // by slot, 0 first
    std::string file;
    const GunStats& slot(int i) const { return guns.at(static_cast<std::size_t>(i)); }
};

/// Reads and checks a gun table. A bad entry throws game::DataError naming the file, the
/// entry and the field.
GunTable load_gun_table(const std::filesystem::path& file);
/// data/guns.json, read once and kept.
const GunTable& gun_table();

}  // namespace content
