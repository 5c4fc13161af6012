/*
 * Keeps one mission catalogue alive across scene loads and answers lookups by mission number,
 * checking the number against AllMissions first.
 */
#include "game/mission/MissionData_Loader_Script.h"

#include "engine/core/world.h"

engine::Ref<MissionData_Loader_Script> MissionData_Loader_Script::MissionData_instance;

void MissionData_Loader_Script::awake() {
    if (MissionData_instance && MissionData_instance.get() != this) {
        // The menu scene was loaded again: the first catalogue stays.
        engine::destroy(game_object());
        return;
    }
    MissionData_instance = this;
    engine::World::current().dont_destroy_on_load(game_object());
}

// The pointer goes into AllMissions, so it holds until that vector is changed.
const MissionData_variables* MissionData_Loader_Script::entry(int m) const {
    if (m < 0 || m >= static_cast<int>(AllMissions.size())) return nullptr;
    return &AllMissions[static_cast<std::size_t>(m)];
}

// On false both strings are left as the caller had them.
bool MissionData_Loader_Script::mission_texts(int m, std::string& name, std::string& description) const {
    const MissionData_variables* e = entry(m);
    if (!e) return false;
    name = e->MissionName;
    description = e->MissionDescription;
    return true;
}
