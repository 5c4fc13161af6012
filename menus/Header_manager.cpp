/*
 * Runs the header bar: shows the cash and gold balances and routes its buttons to the shop, the
 * settings screen, the previous screen or a web page. Initialize fills both texts and attaches the
 * click listeners, so it should run once; a second call would attach them again.
 */
#include "menus/Header_manager.h"

#include <string>

#include "engine/platform/system.h"
#include "game/common/profile_keys.h"
#include "menus/Canves_Manager.h"
#include "menus/Settings_manager.h"
#include "menus/Shop_manager.h"

namespace profile = game::profile;

// Reads the balance from the profile at the moment of the call, so call it again after cash
// changes.
void Header_manager::ShowCashText() {
    if (CashTXT) CashTXT->text = std::to_string(profile::get_int(profile::kPlayerCash, 0));
}

void Header_manager::ShowGoldText() {
    if (GoldTXT) GoldTXT->text = std::to_string(profile::get_int(profile::kPlayerGold, 0));
}

void Header_manager::AddButtons(bool valx) {
    if (AddCashBTN) AddCashBTN->set_interactable(valx);
    if (AddGoldBTN) AddGoldBTN->set_interactable(valx);
    if (SettingsBTN) SettingsBTN->set_interactable(valx);
}

// The shop is put up first, then told which set to show.
void Header_manager::AddingCash() {
    Canves_Manager::Show<Shop_manager>(true);
    if (auto* shop = Canves_Manager::GetScreen<Shop_manager>()) shop->ShowCashSet();
}

void Header_manager::AddingGold() {
    Canves_Manager::Show<Shop_manager>(true);
    if (auto* shop = Canves_Manager::GetScreen<Shop_manager>()) shop->ShowGoldSet();
}

void Header_manager::DoOnMoreAppsBTN() { engine::Application::open_url(MoreAppsURL); }
void Header_manager::DoOnPrivacyBTN() { engine::Application::open_url(PrivacyPolicyURL); }

void Header_manager::Initialize() {
    ShowCashText();
    ShowGoldText();
    if (AddCashBTN) AddCashBTN->on_click().add_listener([this] { AddingCash(); });
    if (AddGoldBTN) AddGoldBTN->on_click().add_listener([this] { AddingGold(); });
    // Both back buttons act alike, and either one re-enables the buttons that opening the settings
    // turned off.
    for (auto* back : {BackBTN.get(), SettingsBackBTN.get()}) {
        if (!back) continue;
        back->on_click().add_listener([] { Canves_Manager::ShowLast(); });
        back->on_click().add_listener([this] { AddButtons(true); });
    }
    if (SettingsBTN) {
        SettingsBTN->on_click().add_listener([] { Canves_Manager::Show<Settings_manager>(true); });
        SettingsBTN->on_click().add_listener([] { Canves_Manager::ShowScreenFooter(); });
        // Cash, gold and settings stay unclickable until a back button is pressed.
        SettingsBTN->on_click().add_listener([this] { AddButtons(false); });
    }
    if (MoreAppsBTN) MoreAppsBTN->on_click().add_listener([this] { DoOnMoreAppsBTN(); });
    if (PrivacyBTN) PrivacyBTN->on_click().add_listener([this] { DoOnPrivacyBTN(); });
}
