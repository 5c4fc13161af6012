#include "menus/Difficulty_Settings.h"

#include "game/common/balance_table.h"
#include "game/common/profile_keys.h"
#include "menus/menu_common.h"

void Difficulty_Settings::awake() {
    for (int i = 0; i < static_cast<int>(LevelBTNs.size()); ++i)
        if (LevelBTNs[static_cast<std::size_t>(i)])
            LevelBTNs[static_cast<std::size_t>(i)]->on_click().add_listener([this, i] { Choose(i); });
    Show(game::current_difficulty());
}

void Difficulty_Settings::Choose(int level) {
    if (level < 0 || level >= game::kDifficultyCount) return;
    game::profile::set_int(game::profile::kDifficulty, level);
    Show(level);
}

void Difficulty_Settings::Show(int level) {
    for (std::size_t i = 0; i < LevelBTNs.size(); ++i) {
        const bool chosen = static_cast<int>(i) == level;
        if (LevelBTNs[i]) LevelBTNs[i]->set_interactable(!chosen);
        menus::set_active(LevelTicks[i], chosen);
    }
}
