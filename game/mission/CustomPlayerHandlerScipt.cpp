/*
 * Passes equip requests from a message or an exposed event to the weaponselector, keeping in
 * weaponToEquipID the last weapon asked for that was not the temporary one.
 */
#include "game/mission/CustomPlayerHandlerScipt.h"

#include "engine/core/message.h"

engine::Ref<CustomPlayerHandlerScipt> CustomPlayerHandlerScipt::Instance;

CustomPlayerHandlerScipt::CustomPlayerHandlerScipt() {
    on_message("EquipWeapon", [this](const engine::MessageArg& a) { EquipWeapon(engine::arg_as<int>(a)); });
    expose("EquipWeaponLastWeapon", [this] { EquipWeaponLastWeapon(); });
}

void CustomPlayerHandlerScipt::awake() {
    Instance = this;
    playerHandler = get_component<playercontroller>();
    weaponHandler = get_component<weaponselector>();
}

void CustomPlayerHandlerScipt::EquipWeapon(int weaponID) {
    // EquipWeapon(4) then EquipWeapon(31) leaves 4 here, so EquipWeaponLastWeapon switches back to
    // 4.
    if (weaponID != kTemporaryWeapon) weaponToEquipID = weaponID;
    if (weaponHandler) weaponHandler->SwitchWeaponWithIndex(weaponID);
}

void CustomPlayerHandlerScipt::EquipWeaponLastWeapon() {
    if (weaponHandler) weaponHandler->SwitchWeaponWithIndex(weaponToEquipID);
}
