#pragma once
// Main_Menu_manager: the map with a building per mission, and Play, Weapons and Shop.

#include <vector>

#include "engine/ui/button.h"
#include "menus/Canves_variables.h"

class Main_Menu_manager : public Canves_variables {
  public:
    engine::Ref<engine::Button> PlayBTN;
    engine::Ref<engine::Button> WeaponBTN;
    engine::Ref<engine::Button> ShopBTN;
    std::vector<engine::Ref<engine::Button>> BuildingBTN;  // every building opens the same mission

    void Initialize() override;
};
