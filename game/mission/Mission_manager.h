#pragma once
// Mission_manager: one mission of a mission scene. StartingLevel applies the mission's
// set-up record to the player, the look controller and the spawner.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/mission/MissionDeitalsVariable.h"
#include "game/player/playerrotate.h"
#include "game/zombies/Zombie_Spawner.h"

class Mission_manager : public engine::Behaviour {
  public:
    Mission_manager();

    MissionDeitalsVariable MissionData;
    engine::Ref<Zombie_Spawner> ZombieSpawner;
    engine::Ref<engine::GameObject> PlayerObj;
    engine::Ref<engine::GameObject> ExtraOBJs;
    engine::Ref<engine::GameObject> BossObj;
    float BossActivateDelay = 1.0f;  // seconds of game time
    engine::Ref<playerrotate> PlayerOBJ;

    void StartingLevel();
    void SetBossActive();
};
