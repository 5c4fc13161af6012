#pragma once
// data/balance.json: the player's health and regeneration, and the difficulty levels
// (scales on zombie health and blow damage). Read once and kept.

#include <array>
#include <filesystem>
#include <string>

namespace game {

inline constexpr int kDifficultyCount = 3;  // 0 Easy, 1 Normal, 2 Hard

struct DifficultyLevel {
    std::string Name;
    float ZombieHealth = 1.0f;  // times the mission's health per kind
    float ZombieDamage = 1.0f;  // times each kind's blow damage
};

struct BalanceTable {
    float PlayerHealth = 1000.0f;
    float PlayerRegen = 100.0f;
    std::array<DifficultyLevel, kDifficultyCount> Difficulties;
};

/// Reads and checks a balance table; a bad entry throws DataError naming file, entry and field.
BalanceTable load_balance_table(const std::filesystem::path& file);
/// data/balance.json, read once and kept.
const BalanceTable& balance_table();

/// The difficulty stored in the profile, clamped to 0..2 (Normal when unset).
int current_difficulty();
const DifficultyLevel& current_difficulty_level();

}  // namespace game
