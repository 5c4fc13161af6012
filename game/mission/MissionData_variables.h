#pragma once
// MissionData_variables: a mission's catalogue entry, what the menus and the mission flow
// know about it (name, briefing, rewards, map marker, the scene that hosts it).

#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

struct MissionData_variables {
    std::string MissionName;
    std::int32_t MissionID = 0;  // a label; the position in the catalogue is what counts
    std::string MissionDescription;
    std::int32_t RewardCash = 0;
    std::int32_t RewardGold = 0;
    std::string MissionTypeSripte;  // sprite name of the mission type's icon
    engine::Ref<engine::GameObject> MissionBuildingOnMap;
    engine::Ref<engine::Image> MissionBuildingIconOnMap;
    std::int32_t ConnectedSceneBuildID = 0;  // build index of the hosting scene
};
