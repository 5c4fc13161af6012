/*
 * Reads a gun's lock state from the profile when the button awakes and hands the gun to
 * Gun_Selection_manager when pressed. The press and the delayed Tobeshown make the same two calls,
 * display first and ratings second.
 */
#include "menus/GunButton_Handler.h"

#include "game/common/profile_keys.h"
#include "game/common/strings.h"
#include "menus/Gun_Selection_manager.h"
#include "menus/menu_common.h"

namespace profile = game::profile;

GunButton_Handler::GunButton_Handler() { expose("Tobeshown", [this] { Tobeshown(); }); }

void GunButton_Handler::awake() {
    if (GunNameText) GunNameText->text = game::strings::name("gun", GunName);
    // A gun already flagged as purchased before awake counts as owned without a profile entry, and
    // is then written to the profile.
    if (profile::get_int(profile::gun_unlocked_key(GunID), 0) == 1 || IS_GUN_Purchased) {
        Set_GUN_Unlocked(true);
        profile::unlock_gun(GunID);
    } else {
        Set_GUN_Unlocked(false);
    }
    if (WeaponsBTN) {
        WeaponsBTN->on_click().add_listener([this] {
            Gun_Selection_manager::ShowonWeaponBTN(GunID);
            Gun_Selection_manager::SetGunSpecs(MagCap, Damage, FireRate, Price, GunID);
        });
    }
}

void GunButton_Handler::Set_GUN_Unlocked(bool ValX) {
    IS_GUN_Purchased = ValX;
    menus::set_active(LockedBackPanal, !ValX);
    menus::set_active(LockIMG, !ValX);
    Refresh_New();
}

// invoke finds Tobeshown by the name exposed in the constructor, so the two strings must match.
void GunButton_Handler::ShowWeapon() { invoke("Tobeshown", 0.01f); }

void GunButton_Handler::Tobeshown() {
    Gun_Selection_manager::ShowonWeaponBTN(GunID);
    Gun_Selection_manager::SetGunSpecs(MagCap, Damage, FireRate, Price, GunID);
}

void GunButton_Handler::Refresh_New() { menus::set_active(NewIMG, profile::is_gun_new(GunID)); }

void GunButton_Handler::Set_GUN_SelectBox(bool Valx) { menus::set_active(Selectbox, Valx); }
void GunButton_Handler::Set_GUN_Selected(bool Valx) { menus::set_active(SelectedIMG, Valx); }
