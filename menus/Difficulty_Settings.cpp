/*
 * Steps the stored difficulty on at each press and shows its translated name.
 */
#include "menus/Difficulty_Settings.h"

#include "game/common/balance_table.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"

void Difficulty_Settings::awake() {
    // The step wraps round: with three levels, 2 leads to (2 + 1) % 3 = 0.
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
    // Indexed by level without a check, so level must be from 0 to kDifficultyCount - 1.
    static const char* const kNames[game::kDifficultyCount] = {"difficulty.easy", "difficulty.normal", "difficulty.hard"};
    if (DifficultyText) DifficultyText->text = game::strings::format("settings.difficulty", {{"level", game::tr(kNames[level])}});
}
