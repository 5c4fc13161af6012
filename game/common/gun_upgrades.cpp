/*
 * Combines a checked price table with the levels stored in the profile to give gun stats, prices
 * and purchases. The table is loaded on the first call of upgrade_table() and shared from then on
 * by the price, stat and rating functions. level() reads the profile afresh at each call, so what
 * buy_level() stores shows at once with no cache to refresh.
 */
#include "game/common/gun_upgrades.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/platform/prefs.h"
#include "game/common/data_path.h"
#include "game/common/profile_keys.h"
#include "game/common/table_reader.h"

namespace game::upgrades {

const char* stat_name(Stat s) {
    switch (s) {
        case Stat::MagCap: return "MagCap";
        case Stat::Damage: return "Damage";
        case Stat::FireRate: return "FireRate";
    }
    return "";
}

const char* stat_label(Stat s) {
    switch (s) {
        case Stat::MagCap: return "Magazine";
        case Stat::Damage: return "Damage";
        case Stat::FireRate: return "Fire rate";
    }
    return "";
}

UpgradeTable load_upgrade_table(const std::filesystem::path& file) {
    const nlohmann::json doc = read_table_file(file);
    const std::string name = file.filename().string();
    EntryReader top(name, "top level", doc);
    const nlohmann::json& rows = top.array("stats");
    top.finish();
    // Checked before the loop, which indexes rows[i] for each stat without a test of its own.
    if (rows.size() != kStats.size())
        top.fail("stats", "has " + std::to_string(rows.size()) + " entries, must have 3 (MagCap, Damage, FireRate)");
    UpgradeTable t;
    for (std::size_t i = 0; i < kStats.size(); ++i) {
        EntryReader r(name, "stats[" + std::to_string(i) + "]", rows[i]);
        const std::string stat = r.text("Stat");
        // UpgradeTable::row() indexes by enum value, so a row in the wrong place would price one
        // stat as another.
        if (stat != stat_name(kStats[i]))
            r.fail("Stat", "is \"" + stat + "\", must be \"" + stat_name(kStats[i]) + "\" at this position");
        StatRow& row = t.stats[i];
        row.per_level = r.number("PerLevel", 0.01f, 1.0f);
        const nlohmann::json& prices = r.array("Prices");
        if (prices.size() != kMaxLevel) r.fail("Prices", "must list 5 prices, one per level");
        for (std::size_t k = 0; k < kMaxLevel; ++k) {
            const float p = r.element("Prices", prices[k], "level " + std::to_string(k + 1), 1.0f, 10000000.0f);
            // Prices stay below 2^24, where a float holds each whole number exactly, so the cast
            // to int loses nothing.
            if (p != std::floor(p)) r.fail("Prices", "level " + std::to_string(k + 1) + " must be a whole number");
            row.prices[k] = static_cast<int>(p);
            if (k > 0 && row.prices[k] <= row.prices[k - 1])
                r.fail("Prices", "must rise from level to level (level " + std::to_string(k + 1) + ")");
        }
        r.finish();
    }
    return t;
}

const UpgradeTable& upgrade_table() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const UpgradeTable t = load_upgrade_table(data_path("upgrades.json"));
    return t;
}

std::string level_key(int gun, Stat s) { return std::to_string(gun) + stat_name(s) + "Level"; }

int level(int gun, Stat s) { return std::clamp(profile::get_int(level_key(gun, s), 0), 0, kMaxLevel); }

int next_price(int gun, Stat s) {
    const int l = level(gun, s);
    // Prices count from zero: at level 0 the next one costs prices[0], and at level 4 it costs
    // prices[4], the last.
    return l >= kMaxLevel ? 0 : upgrade_table().row(s).prices[static_cast<std::size_t>(l)];
}

int magazine(int base, int level) {
    if (base <= 0 || level <= 0) return base;
    const float per = upgrade_table().row(Stat::MagCap).per_level;
    // With per_level 0.1, a base of 5 at level 2 rounds to 1 more round, which max() lifts to 2,
    // giving 7; a base of 30 gives 36.
    const int more = static_cast<int>(std::lround(static_cast<float>(base) * per * static_cast<float>(level)));
    return base + std::max(level, more);
}

float damage(float base, int level) {
    return base * (1.0f + upgrade_table().row(Stat::Damage).per_level * static_cast<float>(std::max(level, 0)));
}

// Dividing makes the rate, not the time, grow evenly: at 0.1 per level, level 5 turns a clip of 3
// into 3 / 1.5 = 2.
float fire_clip(float base, int level) {
    return base / (1.0f + upgrade_table().row(Stat::FireRate).per_level * static_cast<float>(std::max(level, 0)));
}

float shown_rating(int rating, Stat s, int level) {
    return static_cast<float>(rating) * (1.0f + upgrade_table().row(s).per_level * static_cast<float>(std::max(level, 0)));
}

Buy buy_level(int gun, Stat s, int expected_level) {
    engine::Prefs::Transaction t;
    const int l = level(gun, s);
    if (l >= kMaxLevel) return Buy::Complete;
    // If the screen showed level 2 but 3 is stored, the player would otherwise pay the price of
    // level 4 unseen. A full stat reports Complete first, even for a stale level.
    if (l != expected_level) return Buy::NotKept;
    if (!profile::try_spend_cash(upgrade_table().row(s).prices[static_cast<std::size_t>(l)])) return Buy::NotEnoughCash;
    profile::set_int(level_key(gun, s), l + 1);
    return t.commit() ? Buy::Bought : Buy::NotKept;
}

}  // namespace game::upgrades
