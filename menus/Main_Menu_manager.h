#pragma once
// Main_Menu_manager: the map with a building per mission, and Play, Weapons and Shop.

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "menus/Canves_variables.h"

class Main_Menu_manager : public Canves_variables {
  public:
    engine::Ref<engine::Button> PlayBTN;
    engine::Ref<engine::Button> WeaponBTN;
    engine::Ref<engine::Button> ShopBTN;
    std::vector<engine::Ref<engine::Button>> BuildingBTN;  // every building opens the same mission
    engine::Ref<engine::GameObject> WeaponNewBadge;  // on Weapons while a gun is new

    void Initialize() override;
    void Show() override;
};
