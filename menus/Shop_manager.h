#pragma once
// Shop_manager: four tabs (cash packs, gold packs, offers, items) and the grants of each
// pack and offer. A grant adds to the profile at once and refreshes the header.

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "menus/Canves_variables.h"
#include "menus/Header_manager.h"

class Shop_manager : public Canves_variables {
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

    /// Every grant below is also an operation by its name, for the pack buttons.
    Shop_manager();
    void start() override;
    void Initialize() override;
    void SetScreenActive(engine::Button* ButtonX, engine::GameObject* ScreenX);
    void ShowCashSet();
    void ShowGoldSet();
    void ShowItemSet();

    void CashBTN1();
    void CashBTN2();
    void CashBTN3();
    void CashBTN4();
    void GoldBTN1();
    void GoldBTN2();
    void GoldBTN3();
    void GoldBTN4();
    void ItemBTN1_Gernade1();
    void ItemBTN2_Gernade2();
    void ItemBTN3_FirstAid1();
    void ItemBTN4_FirstAid2();
    void OfferBTN1();
    void OfferBTN2();
    void OfferBTN3();
    void OfferBTN4();

  private:
    void AddCash(int amount);
    void AddGold(int amount);
    Header_manager* SceneHeader() const;
};
