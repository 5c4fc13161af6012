/*
 * Shows and starts the mission whose number is stored in the profile. Initialize fills the reward
 * labels from its catalogue entry. SwitchScene reads the number again when pressed, so the scene
 * follows the profile at that moment, while the labels keep what Initialize found. Both go through
 * mission_entry, where null means no loader or no entry.
 */
#include "menus/Mission_Selection_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "menus/menu_common.h"

namespace profile = game::profile;

namespace {
const MissionData_variables* mission_entry(int n) {
    auto* loader = engine::find_object_of_type<MissionData_Loader_Script>(true);
    return loader ? loader->entry(n) : nullptr;
}
}  // namespace

void Mission_Selection_manager::Initialize() {
    if (SelectBTN) SelectBTN->on_click().add_listener([this] { SwitchScene(); });
    if (const MissionData_variables* m = mission_entry(profile::get_int(profile::kMissionId, 0))) {
        if (RewardCashTEXT) RewardCashTEXT->text = std::to_string(m->RewardCash);
        if (RewardGoldTEXT) RewardGoldTEXT->text = std::to_string(m->RewardGold);
    }
}

void Mission_Selection_manager::SwitchScene() {
    menus::play_sound("Button_click_Audio_2");
    const int n = profile::get_int(profile::kMissionId, 0);
    menus::level_start_event("Start_Level_", n);
    menus::second_analytics_event("Start_Level_" + std::to_string(n));
    // kLastMission itself still passes; a higher number ends here, before the catalogue is
    // searched.
    if (n > profile::kLastMission) {
        engine::log::info("Cannot Shift Scene EOM");
        return;
    }
    const MissionData_variables* m = mission_entry(n);
    if (!m) {
        // A negative number or a short catalogue: nothing to load, and no loading screen
        // left up over a menu that still works.
        engine::log::error(engine::str("Mission_Selection_manager: no catalogue entry for mission ", n));
        return;
    }
    menus::set_active(LoadingScreen, true);
    engine::World::current().scenes().load_scene(m->ConnectedSceneBuildID);
}
