/*
 * Wires the map's buttons to the other menu screens and works out the new-gun badge afresh on
 * every showing. Navigation goes through static calls on Canves_Manager, so the listeners capture
 * nothing of this object. A button reference that is unset is skipped.
 */
#include "menus/Main_Menu_manager.h"

#include <exception>

#include "game/common/gun_roster.h"
#include "game/common/profile_keys.h"
#include "menus/Canves_Manager.h"
#include "menus/Gun_Selection_manager.h"
#include "menus/Mission_Selection_manager.h"
#include "menus/Shop_manager.h"
#include "menus/menu_common.h"

void Main_Menu_manager::Show() {
    Canves_variables::Show();
    bool any_new = false;
    try {
        // If gun_roster() throws, any_new is still false and the badge is switched off below, not
        // left as it was. Once one new gun is found, is_gun_new is not called again.
        for (const game::RosterGun& g : game::gun_roster().guns) any_new = any_new || game::profile::is_gun_new(g.slot);
    } catch (const std::exception&) {
        // No gun table: the gun screen says so; the badge stays off.
    }
    menus::set_active(WeaponNewBadge, any_new);
}

void Main_Menu_manager::Initialize() {
    if (PlayBTN) {
        PlayBTN->on_click().add_listener([] { Canves_Manager::Show<Mission_Selection_manager>(true); });
        PlayBTN->on_click().add_listener([] { menus::play_analytics_step("Play_Button"); });
    }
    for (auto& b : BuildingBTN)
        if (b) b->on_click().add_listener([] { Canves_Manager::Show<Mission_Selection_manager>(true); });
    if (WeaponBTN) {
        WeaponBTN->on_click().add_listener([] { Canves_Manager::Show<Gun_Selection_manager>(true); });
        WeaponBTN->on_click().add_listener([] { Canves_Manager::ExtragunMenu(true); });
        WeaponBTN->on_click().add_listener([] { Canves_Manager::HideScreenFooter(); });
    }
    if (ShopBTN) {
        ShopBTN->on_click().add_listener([] { Canves_Manager::Show<Shop_manager>(true); });
        // Puts the shop on its items tab; if GetScreen returns null, the tabs stay as they were.
        ShopBTN->on_click().add_listener([] {
            if (auto* shop = Canves_Manager::GetScreen<Shop_manager>()) shop->ShowItemSet();
        });
    }
}
