#include "menus/Difficulty_Settings.h"

#include "game/common/balance_table.h"
#include "game/common/profile_keys.h"

void Difficulty_Settings::awake() {
    if (DifficultyBTN)
        DifficultyBTN->on_click().add_listener(
            [this] { Choose((game::current_difficulty() + 1) % game::kDifficultyCount); });
    Show(game::current_difficulty());
}

void Difficulty_Settings::Choose(int level) {
    if (level < 0 || level >= game::kDifficultyCount) return;
    game::profile::set_int(game::profile::kDifficulty, level);
    Show(level);
}

void Difficulty_Settings::Show(int level) {
    static const char* const kNames[game::kDifficultyCount] = {"Easy", "Normal", "Hard"};
    if (DifficultyText) DifficultyText->text = std::string("Difficulty: ") + kNames[level];
}
