/*
 * Loads the player and difficulty numbers from JSON, checking ranges as it reads, and picks the
 * level that the profile selects. balance_table() holds the one loaded copy, and
 * current_difficulty_level() indexes it with the clamped profile value.
 */
#include "game/common/balance_table.h"

#include <nlohmann/json.hpp>

#include "game/common/data_path.h"
#include "game/common/profile_keys.h"
#include "game/common/table_reader.h"

namespace game {

namespace {
// The stored difficulty is an index, so each name is pinned to its position; swapped entries in
// the file are refused instead of changing what a saved choice means.
constexpr const char* kDifficultyNames[kDifficultyCount] = {"Easy", "Normal", "Hard"};
}

BalanceTable load_balance_table(const std::filesystem::path& path) {
    const std::string file = path.filename().string();
    const nlohmann::json doc = read_table_file(path);
    EntryReader top(file, "top level", doc);
    BalanceTable t;
    t.PlayerHealth = top.number("PlayerHealth", 1.0f, 1e6f);
    t.PlayerRegen = top.number("PlayerRegen", 0.0f, 1e6f);
    const nlohmann::json& levels = top.array("Difficulties");
    top.finish();
    // Must come before the loop, which writes into a fixed array of kDifficultyCount levels.
    if (levels.size() != kDifficultyCount)
        top.fail("Difficulties", "has " + std::to_string(levels.size()) + " entries, must have 3 (Easy, Normal, Hard)");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EntryReader r(file, "Difficulties[" + std::to_string(i) + "]", levels[i]);
        DifficultyLevel& d = t.Difficulties[i];
        d.Name = r.text("Name");
        if (d.Name != kDifficultyNames[i])
            r.fail("Name", "is \"" + d.Name + "\", must be \"" + kDifficultyNames[i] + "\" at this position");
        d.ZombieHealth = r.number("ZombieHealth", 0.05f, 20.0f);
        d.ZombieDamage = r.number("ZombieDamage", 0.0f, 20.0f);
        r.finish();
    }
    return t;
}

const BalanceTable& balance_table() {
    // If loading throws, the static stays uninitialised and the next call tries again.
    static const BalanceTable t = load_balance_table(data_path("balance.json"));
    return t;
}

int current_difficulty() {
    const int d = profile::get_int(profile::kDifficulty, profile::kDifficultyDefault);
    // A stored 7 becomes 2 and a stored -1 becomes 0, which keeps the array index in
    // current_difficulty_level() within range.
    return d < 0 ? 0 : (d >= kDifficultyCount ? kDifficultyCount - 1 : d);
}

const DifficultyLevel& current_difficulty_level() {
    return balance_table().Difficulties[static_cast<std::size_t>(current_difficulty())];
}

}  // namespace game
