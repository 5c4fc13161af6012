/*
 * Switches the player between weapon slots, where one index links a weapon object, its icon, its
 * ownership flag and its ammo count. awake reads the starting slot and the owned slots from the
 * profile, then start draws that slot through selectWeapon. Later changes take one of two routes:
 * SwitchWeaponNP steps from currentweapon to the next owned slot, while SwitchWeaponWithIndex goes
 * straight to a slot and remembers it in equipWeapon. Both leave the drawing to coroutines with
 * timed waits, so a change finishes some frames after the call.
 */
#include "game/player/weaponselector.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/common/profile_keys.h"
#include "game/player/playercontroller.h"

using namespace engine;

weaponselector::weaponselector() {
    expose("EquipPrimaryWeapon", [this] { EquipPrimaryWeapon(); });
    expose("playSwithSound", [this] { playSwithSound(); });
    on_message("SwitchWeaponNP", [this](const MessageArg& a) { SwitchWeaponNP(arg_as<int>(a, 1)); });
    on_message("SwitchWeaponWithIndex", [this](const MessageArg& a) { SwitchWeaponWithIndex(arg_as<int>(a)); });
}

// Gives null for an index out of range or an empty entry, so the coroutines accept any index, such
// as -1, and skip the missing weapon.
GameObject* weaponselector::slot(int i) const {
    if (i < 0 || i >= static_cast<int>(Weapons.size())) return nullptr;
    Transform* t = Weapons[static_cast<std::size_t>(i)].get();
    return t ? t->game_object() : nullptr;
}

void weaponselector::show_icon(int i) {
    if (Imagetarget && i >= 0 && i < static_cast<int>(WeaponsImage.size()))
        Imagetarget->sprite = WeaponsImage[static_cast<std::size_t>(i)];
}

void weaponselector::show_number(Text* t, int value) {
    if (!t) return;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    t->text = buf;
}

void weaponselector::awake() {
    playercontrol = get_component<playercontroller>();
    for (auto& w : Weapons)
        if (w) w->game_object()->set_active(false);

    currentweapon = game::profile::get_int(game::profile::kEquippedWeaponID, 0);
    canswitch = true;

    const std::size_t n = Weapons.size();
    HaveWeapons.assign(n, false);
    if (WeaponsAmmo.empty()) WeaponsAmmo.assign(n, 0);

    for (std::size_t i = 0; i < n; ++i) {
        HaveWeapons[i] = game::profile::get_int(game::profile::gun_unlocked_key(static_cast<int>(i)), 0) == 1;
        // A negative saved slot is replaced by the first owned one: with -1 saved and slots 2 and
        // 3 unlocked, 2 is taken. With none owned it stays negative.
        if (currentweapon < 0 && HaveWeapons[i]) currentweapon = static_cast<int>(i);
    }

    // Both switch buttons step forward.
    if (WeaponchangerLeftSetBTN) WeaponchangerLeftSetBTN->on_click().add_listener([this] { SwitchWeaponNP(1); });
    if (WeaponchangerRightSetBTN) WeaponchangerRightSetBTN->on_click().add_listener([this] { SwitchWeaponNP(1); });

    Switchdelay = static_cast<float>(Time::time()) + 0.5f;
    show_icon(currentweapon);
}

void weaponselector::on_enable() {
    if (AIM) AIM->set_active(true);
}

void weaponselector::start() {
    start_coroutine(selectWeapon(currentweapon));
    inventoryOn = oldinventoryOn = false;
    currentrow = 0;
    hUI1number = 1;
    hUI2number = 2;
    vUI1number = currentweapon + 1;
    vUI2number = currentweapon + 2;
}

void weaponselector::update() {
    oldAmmo = currentammo;
    if (currentweapon >= 0 && currentweapon < static_cast<int>(WeaponsAmmo.size()) &&
        oldTotalAmmo != WeaponsAmmo[static_cast<std::size_t>(currentweapon)])
        oldTotalAmmo = currentammo;

    if (inventoryOn != oldinventoryOn) {
        if (inventoryOn)
            start_coroutine(hidecurrentWeapon(weaponIndex));
        else
            start_coroutine(selectWeapon(weaponIndex));
    }
    if (hideweapons != oldhideweapons) {
        if (hideweapons)
            start_coroutine(hidecurrentWeapon(weaponIndex));
        else
            start_coroutine(unhidecurrentWeapon(weaponIndex));
    }
}

Coroutine weaponselector::selectWeapon(int index) {
    for (auto& w : Weapons)
        if (w) w->game_object()->set_active(false);
    if (playercontrol) playercontrol->IsLowAmmo(false);
    if (GameObject* prev = slot(previousWeapon)) prev->broadcast_message("doRetract");
    co_await seconds(0.5f);
    // Looked up again after the wait, because the weapon may have been removed in the meantime and
    // a pointer from before would be stale.
    if (GameObject* prev = slot(previousWeapon)) prev->set_active(false);
    if (GameObject* next = slot(index)) {
        next->set_active(true);
        next->broadcast_message("doNormal");
    }
}

Coroutine weaponselector::hidecurrentWeapon(int index) {
    if (GameObject* w = slot(index)) w->broadcast_message("doRetract");
    co_await seconds(0.15f);
    if (GameObject* w = slot(index)) w->set_active(false);
    oldhideweapons = hideweapons;
}

Coroutine weaponselector::unhidecurrentWeapon(int index) {
    co_await seconds(0.15f);
    if (GameObject* w = slot(index)) {
        w->set_active(true);
        w->broadcast_message("doNormal");
    }
    oldhideweapons = hideweapons;
}

void weaponselector::SwitchWeaponNP(int value) {
    const float now = static_cast<float>(Time::time());
    if (now < Switchdelay) return;
    // Set before the search, so a press that finds no other weapon also uses up the half second.
    // selectWeapon waits just as long; a shorter lockout would let a second draw start while the
    // first is still waiting.
    Switchdelay = now + 0.5f;

    const int n = static_cast<int>(HaveWeapons.size());
    if (n == 0) return;
    const int from = currentweapon;
    int index = from;
    bool found = false;
    for (int tries = 0; tries < n; ++tries) {
        // Wraps at both ends: with four slots, 3 + 1 gives 0, and a step of -1 from 0 gives -1,
        // which the next line turns into 3.
        index = (index + value) % n;
        if (index < 0) index = n - 1;
        if (HaveWeapons[static_cast<std::size_t>(index)]) {
            found = true;
            break;
        }
    }
    if (!found) {
        // Gun 0 is always unlocked by the menus; without any owned slot stay as we are.
        log::warning("weaponselector: no owned weapon to switch to");
        return;
    }
    currentweapon = index;
    // With a single owned weapon the search comes back round to the starting slot, and that weapon
    // is not drawn again.
    if (index != from) {
        start_coroutine(selectWeapon(index));
        show_icon(index);
    }
}

void weaponselector::SwitchWeaponWithIndex(int weaponID) {
    if (weaponID == equipWeapon) return;
    start_coroutine(selectWeapon(weaponID));
    // The first direct change puts away the slot in currentweapon; after that equipWeapon names
    // the outgoing one. With slot 0 current, a change to 2 hides 0, and a following change to 3
    // hides 2.
    if (!isOnce) {
        isOnce = true;
        start_coroutine(hidecurrentWeapon(currentweapon));
    } else {
        start_coroutine(hidecurrentWeapon(equipWeapon));
    }
    equipWeapon = weaponID;
}

void weaponselector::EquipPrimaryWeapon() {
    SwitchWeaponWithIndex(game::profile::get_int(game::profile::kPrimaryWeaponID, 0));
}

void weaponselector::showAIM(bool show) {
    if (AIM && AIM->active_self() != show) AIM->set_active(show);
}

// Adds to the count, where UpdateCurrentWeaponAmmo replaces it: with 20 held, passing 5 gives 25
// here and 5 there.
void weaponselector::InitCurrentWeaponAmmo(int amountAmmo) {
    if (WeaponsAmmo.empty()) WeaponsAmmo.assign(Weapons.size(), 0);
    if (currentweapon >= 0 && currentweapon < static_cast<int>(WeaponsAmmo.size()))
        WeaponsAmmo[static_cast<std::size_t>(currentweapon)] += amountAmmo;
}

void weaponselector::UpdateCurrentWeaponAmmo(int amountAmmo) {
    if (currentweapon >= 0 && currentweapon < static_cast<int>(WeaponsAmmo.size()))
        WeaponsAmmo[static_cast<std::size_t>(currentweapon)] = amountAmmo;
}

void weaponselector::PickAmmo(int weaponNumber, int amountAmmo) {
    if (weaponNumber < 0 || weaponNumber >= static_cast<int>(WeaponsAmmo.size())) return;
    int& entry = WeaponsAmmo[static_cast<std::size_t>(weaponNumber)];
    entry += amountAmmo;
    // The message carries the new total, not the amount: 10 in reserve plus 30 picked up sends 40.
    // Other slots only have their count changed.
    if (weaponNumber == currentweapon)
        if (GameObject* w = slot(weaponNumber)) w->broadcast_message("pickAmmo", entry);
}

void weaponselector::playSwithSound() {
    if (myaudioSource && switchsound) myaudioSource->play_one_shot(switchsound, 1.0f);
}
