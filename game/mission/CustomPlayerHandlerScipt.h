#pragma once
// CustomPlayerHandlerScipt: a weapon-equip relay on the player for scene bindings
// (controls and animation events). It remembers the weapon to go back to after a
// temporary one (weapon 31).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/player/playercontroller.h"
#include "game/player/weaponselector.h"

class CustomPlayerHandlerScipt : public engine::Behaviour {
  public:
    CustomPlayerHandlerScipt();

    static engine::Ref<CustomPlayerHandlerScipt> Instance;
    int playerID = 0;
    engine::Ref<playercontroller> playerHandler;  // found on the same object
    engine::Ref<weaponselector> weaponHandler;    // found on the same object
    int weaponToEquipID = 0;
    std::vector<engine::Ref<engine::GameObject>> weaponsIcon;
    engine::Ref<engine::GameObject> knife;

    /// The temporary weapon: EquipWeapon with it does not move the weapon to return to.
    static constexpr int kTemporaryWeapon = 31;

    void awake() override;
    void EquipWeapon(int weaponID);
    void EquipWeaponLastWeapon();
};
