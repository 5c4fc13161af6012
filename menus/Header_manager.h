#pragma once
// Header_manager: the bar on top of every menu screen: Back, settings, more apps, privacy,
// the two balances and the buttons that open the shop on the cash or gold packs.

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "menus/Canves_variables.h"

class Header_manager : public Canves_variables {
  public:
    engine::Ref<engine::Button> BackBTN;
    engine::Ref<engine::Button> SettingsBackBTN;
    engine::Ref<engine::Button> SettingsBTN;
    engine::Ref<engine::Button> MoreAppsBTN;
    engine::Ref<engine::Button> PrivacyBTN;
    engine::Ref<engine::Text> CashTXT;
    engine::Ref<engine::Text> GoldTXT;
    engine::Ref<engine::Button> AddCashBTN;
    engine::Ref<engine::Button> AddGoldBTN;
    /// The publisher's developer page and the privacy policy (data/links.json).
    std::string MoreAppsURL;
    std::string PrivacyPolicyURL;

    void ShowCashText();
    void ShowGoldText();
    /// Add-cash, add-gold and settings buttons interactable or not.
    void AddButtons(bool valx);
    void AddingCash();
    void AddingGold();
    void DoOnMoreAppsBTN();
    void DoOnPrivacyBTN();
    void Initialize() override;
};
