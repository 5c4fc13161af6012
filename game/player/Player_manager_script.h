#pragma once
// Player_manager_script: the player's instance slot. Zombies take the player's position
// from the object that holds it.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class Player_manager_script : public engine::Behaviour {
  public:
    static engine::Ref<Player_manager_script> PlayerInstance;
    engine::Ref<engine::GameObject> PlayerOBJ;  // not read by the game

    void awake() override;
};
