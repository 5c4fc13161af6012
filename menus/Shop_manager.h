#pragma once
// Shop_manager: four tabs (cash packs, gold packs, offers, items) and the purchase of each
// pack and offer through the store; a completed purchase is granted and refreshes the header.

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "game/common/shop_grants.h"
#include "menus/Canves_variables.h"
#include "menus/Header_manager.h"

// The sixteen grant operations (CashBTN1 ... OfferBTN4) come from game::ShopGrants.
class Shop_manager : public Canves_variables, public game::ShopGrants {
  public:
    engine::Ref<engine::Button> CashBTN;
    engine::Ref<engine::Button> GoldBTN;
    engine::Ref<engine::Button> OfferBTN;
    engine::Ref<engine::Button> ItemsBTN;
    std::string SelectedIMG;  // sprite of the selected tab button
    std::string DisableIMG;   // sprite of the others
    engine::Ref<engine::GameObject> CashScreen;
    engine::Ref<engine::GameObject> GoldScreen;
    engine::Ref<engine::GameObject> OfferScreen;
    engine::Ref<engine::GameObject> ItemsScreen;
    engine::Ref<Header_manager> Header;

    /// Every purchase is also an operation by its name, for the pack buttons.
    Shop_manager();
    void start() override;
    void Initialize() override;
    void SetScreenActive(engine::Button* ButtonX, engine::GameObject* ScreenX);
    void ShowCashSet();
    void ShowGoldSet();
    void ShowItemSet();

  private:
    void RefreshCash() override;
    void RefreshGold() override;
    Header_manager* SceneHeader() const;
};
