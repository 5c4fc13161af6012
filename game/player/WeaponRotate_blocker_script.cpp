/*
 * Exposes two handlers by name and passes a fixed false or true from each to player_links, keeping
 * no state of its own.
 */
#include "game/player/WeaponRotate_blocker_script.h"

#include "game/player/player_links.h"

WeaponRotate_blocker_script::WeaponRotate_blocker_script() {
    expose("IsIntriggered", [this] { IsIntriggered(); });
    expose("IsOuttriggered", [this] { IsOuttriggered(); });
}

void WeaponRotate_blocker_script::IsIntriggered() { player_links::set_cutscene_canrotate(false); }
void WeaponRotate_blocker_script::IsOuttriggered() { player_links::set_cutscene_canrotate(true); }
