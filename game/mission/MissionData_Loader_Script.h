#pragma once
// MissionData_Loader_Script: holds the mission catalogue. Placed in the menu scene, it
// survives every later load, so mission scenes find it by searching the loaded objects;
// a copy made by loading the menu again removes itself.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/mission/MissionData_variables.h"
#include "game/common/receivers.h"

class MissionData_Loader_Script : public engine::Behaviour, public game::MissionTexts {
  public:
    /// Indexed by mission number.
    std::vector<MissionData_variables> AllMissions;
    static engine::Ref<MissionData_Loader_Script> MissionData_instance;

    void awake() override;

    /// The entry of mission `m`, or null when the catalogue has none.
    const MissionData_variables* entry(int m) const;
    bool mission_texts(int m, std::string& name, std::string& description) const override;
};
