#pragma once
// MissionHeader_Manger: the bar above a mission's end screen. Shows cash and gold, leads back
// to the menus, and opens the in-mission shop from its cash and gold buttons. It also holds
// whether the mission just played was won, which decides whether leaving moves the mission
// number on.

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class MissionHeader_Manger : public engine::Behaviour {
public:
    MissionHeader_Manger();

    engine::Ref<engine::Button> BackToMainBTN;
    engine::Ref<engine::Button> BackToMPBTN;  // back from the shop; hidden while it is closed
    engine::Ref<engine::Text> CashTXT;
    engine::Ref<engine::Text> GoldTXT;
    engine::Ref<engine::Button> CashBTN;
    engine::Ref<engine::Button> GoldBTN;
    engine::Ref<engine::GameObject> ShopScreen;  // carries MissionShop_Manager
    engine::Ref<engine::GameObject> Footer;
    bool IswWonLevel = false;  // set by the complete screen as it starts

    /// Addresses DoOnMoreAppsBTN and DoOnPrivacyBTN open.
    /// The scene sets them from data/links.json.
    std::string MoreAppsURL;
    std::string PrivacyPolicyURL;

    void start() override;

    void ShowCashText();
    void ShowGoldText();
    /// Cash and gold buttons interactable or not.
    void AddButtons(bool valx);
    void BackToMainMenuFun();
    void BackToMPSystem();
    void DoOnMoreAppsBTN();
    void DoOnPrivacyBTN();

private:
    void OpenShop(bool cash);
};
