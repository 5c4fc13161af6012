#pragma once
// The gun roster of data/guns.json: which guns there are (gun number = position) and what
// the menus and the shop know of each, from the entries' "menu" sections. The roster's
// size is the number of guns everywhere: the weapon slots, the gun screen, the offers.
// The player rig's statistics of the same entries are read by content/player/gun_table.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace game {

struct GunPaint {
    std::string ItemName;
    int ItemPrice = 0;  // gold; paint 0 is free and owned
    engine::Vec3 Colour{0.5f};
};

struct RosterGun {
    int slot = 0;
    std::string name;       // paints are keyed by it
    std::string shopName;   // in the offers' labels
    engine::Vec3 colour{0.2f};
    engine::Vec3 size{0.06f, 0.12f, 0.5f};  // model body, metres
    int Price = 0;
    bool IS_Special_GUN = false;   // priced in gold
    bool IS_GUN_Purchased = false;
    int MagCap = 0, Damage = 0, FireRate = 0;  // the gun screen's ratings, 0..10
    bool tutorial = false;                     // handed over by the tutorial
    std::vector<std::string> packs;            // the shop offers that unlock it
    std::vector<GunPaint> Paints;
};

struct GunRoster {
    std::vector<RosterGun> guns;  // by gun number
    int size() const { return static_cast<int>(guns.size()); }
    bool has(int gun) const { return gun >= 0 && gun < size(); }
};

/// Reads and checks the roster. Throws game::DataError naming the file, the entry and the field.
GunRoster load_gun_roster(const std::filesystem::path& file);
/// data/guns.json, read once.
const GunRoster& gun_roster();

}  // namespace game
