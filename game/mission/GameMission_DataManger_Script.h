#pragma once
// GameMission_DataManger_Script: the mission bootstrap of a mission scene. It reads the
// current mission from the profile, configures the scene through that mission's
// Mission_manager and switches on the mission's intro on the cut-scene camera.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/mission/Mission_manager.h"

class GameMission_DataManger_Script : public engine::Behaviour {
  public:
    /// Indexed by mission number; a scene fills the numbers it hosts.
    std::vector<engine::Ref<Mission_manager>> Missions;
    /// Carries every intro behaviour, each switched off until chosen.
    engine::Ref<engine::GameObject> CutSceneCamera;

    void start() override;

    void StartNextMission();
    void StartCutScene_Helper(int m_id);
};
