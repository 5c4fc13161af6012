#pragma once
// Gun upgrades: each owned gun's three rated stats (magazine, damage, fire rate) can be
// raised five levels, bought with cash at the prices of data/upgrades.json. The level is
// kept in the profile under gun number + stat + "Level" ("3MagCapLevel"); the mission gun
// and the gun screen's ratings read it from there.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace game::upgrades {

enum class Stat { MagCap, Damage, FireRate };
inline constexpr std::array<Stat, 3> kStats{Stat::MagCap, Stat::Damage, Stat::FireRate};
inline constexpr int kMaxLevel = 5;

/// "MagCap", "Damage", "FireRate": the stat's part of its profile key.
const char* stat_name(Stat s);
/// "Magazine", "Damage", "Fire rate": as the player reads it.
const char* stat_label(Stat s);

struct StatRow {
    float per_level = 0.1f;               // share of the base value each level adds
    std::array<int, kMaxLevel> prices{};  // cash for level 1..5, rising
};
struct UpgradeTable {
    std::array<StatRow, 3> stats{};  // in kStats order
    const StatRow& row(Stat s) const { return stats[static_cast<std::size_t>(s)]; }
};

/// Reads and checks an upgrade table; a bad entry throws game::DataError.
UpgradeTable load_upgrade_table(const std::filesystem::path& file);
/// data/upgrades.json, read once and kept.
const UpgradeTable& upgrade_table();

/// gun number, stat name, "Level": "3MagCapLevel".
std::string level_key(int gun, Stat s);
/// The stored level, held to 0..kMaxLevel (an edited or restored profile can hold anything).
int level(int gun, Stat s);
/// Cash for the next level; 0 when the stat is complete.
int next_price(int gun, Stat s);

// The stats a level gives; the base is the gun table's value.
int magazine(int base, int level);           // at least one round more per level; 0 stays 0
float damage(float base, int level);
float fire_clip(float base, int level);      // a shorter fire clip fires faster
/// The rating (0..10) the stats panel shows for a stat at a level; it grows with the stat.
float shown_rating(int rating, Stat s, int level);

enum class Buy { Bought, NotEnoughCash, Complete, NotKept };
/// Spends the next level's price and raises the level: one transaction, all or nothing.
/// `expected_level` is the level the player saw; a different stored level buys nothing.
Buy buy_level(int gun, Stat s, int expected_level);

}  // namespace game::upgrades
