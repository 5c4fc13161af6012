#pragma once
// MissionShop_Manager: the shop panel the end header opens over an end screen. Four pages
// (cash, gold, offers, items) with a tab each, and one purchase per pack or offer through
// the store, granted into the profile once it completes; the next mission picks it up there.

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/common/shop_grants.h"

class MissionHeader_Manger;

// The sixteen grant operations (CashBTN1 ... OfferBTN4) come from game::ShopGrants.
class MissionShop_Manager : public engine::Behaviour, public game::ShopGrants {
public:
    MissionShop_Manager();

    engine::Ref<engine::Button> CashBTN;
    engine::Ref<engine::Button> GoldBTN;
    engine::Ref<engine::Button> OfferBTN;
    engine::Ref<engine::Button> ItemsBTN;
    std::string SelectedIMG;  // sprite of the tab shown
    std::string DisableIMG;   // sprite of the other tabs
    engine::Ref<engine::GameObject> CashScreen;
    engine::Ref<engine::GameObject> GoldScreen;
    engine::Ref<engine::GameObject> OfferScreen;
    engine::Ref<engine::GameObject> ItemsScreen;
    engine::Ref<MissionHeader_Manger> Header;  // found in the scene as the shop starts

    void start() override;
    void OnStart();
    void SetScreenActive(engine::Button* ButtonX, engine::GameObject* ScreenX);
    void ShowCashSet();
    void ShowGoldSet();

private:
    void RefreshCash() override;
    void RefreshGold() override;
    MissionHeader_Manger* SceneHeader();
};
