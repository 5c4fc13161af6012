#include "menus/Shop_manager.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "menus/menu_common.h"

namespace profile = game::profile;

Shop_manager::Shop_manager() {
    expose("CashBTN1", [this] { CashBTN1(); });
    expose("CashBTN2", [this] { CashBTN2(); });
    expose("CashBTN3", [this] { CashBTN3(); });
    expose("CashBTN4", [this] { CashBTN4(); });
    expose("GoldBTN1", [this] { GoldBTN1(); });
    expose("GoldBTN2", [this] { GoldBTN2(); });
    expose("GoldBTN3", [this] { GoldBTN3(); });
    expose("GoldBTN4", [this] { GoldBTN4(); });
    expose("ItemBTN1_Gernade1", [this] { ItemBTN1_Gernade1(); });
    expose("ItemBTN2_Gernade2", [this] { ItemBTN2_Gernade2(); });
    expose("ItemBTN3_FirstAid1", [this] { ItemBTN3_FirstAid1(); });
    expose("ItemBTN4_FirstAid2", [this] { ItemBTN4_FirstAid2(); });
    expose("OfferBTN1", [this] { OfferBTN1(); });
    expose("OfferBTN2", [this] { OfferBTN2(); });
    expose("OfferBTN3", [this] { OfferBTN3(); });
    expose("OfferBTN4", [this] { OfferBTN4(); });
}

void Shop_manager::start() {
    Header = engine::find_object_of_type<Header_manager>(true);
    Initialize();
}

void Shop_manager::Initialize() {
    // Runs at menu start and again at the shop's first frame: each tab action then runs
    // twice, which selects the same page twice.
    if (CashBTN) CashBTN->on_click().add_listener([this] { SetScreenActive(CashBTN.get(), CashScreen.get()); });
    if (GoldBTN) GoldBTN->on_click().add_listener([this] { SetScreenActive(GoldBTN.get(), GoldScreen.get()); });
    if (OfferBTN)
        OfferBTN->on_click().add_listener([this] { SetScreenActive(OfferBTN.get(), OfferScreen.get()); });
    if (ItemsBTN)
        ItemsBTN->on_click().add_listener([this] { SetScreenActive(ItemsBTN.get(), ItemsScreen.get()); });
}

void Shop_manager::SetScreenActive(engine::Button* ButtonX, engine::GameObject* ScreenX) {
    auto look = [](engine::Button* b, const std::string& sprite) {
        if (!b) return;
        if (auto* img = b->get_component<engine::Image>()) img->sprite = sprite;
    };
    for (auto* b : {CashBTN.get(), GoldBTN.get(), OfferBTN.get(), ItemsBTN.get()}) look(b, DisableIMG);
    for (auto* s : {CashScreen.get(), GoldScreen.get(), OfferScreen.get(), ItemsScreen.get()})
        if (s) s->set_active(false);
    look(ButtonX, SelectedIMG);
    if (ScreenX) ScreenX->set_active(true);
}

Header_manager* Shop_manager::SceneHeader() const { return engine::find_object_of_type<Header_manager>(true); }

void Shop_manager::ShowCashSet() {
    SetScreenActive(CashBTN.get(), CashScreen.get());
    if (auto* h = SceneHeader()) h->AddButtons(false);
}
void Shop_manager::ShowGoldSet() {
    SetScreenActive(GoldBTN.get(), GoldScreen.get());
    if (auto* h = SceneHeader()) h->AddButtons(false);
}
void Shop_manager::ShowItemSet() {
    SetScreenActive(ItemsBTN.get(), ItemsScreen.get());
    if (auto* h = SceneHeader()) h->AddButtons(false);
}

void Shop_manager::AddCash(int amount) {
    profile::add_amount(profile::kPlayerCash, amount);
    if (Header_manager* h = Header ? Header.get() : SceneHeader()) h->ShowCashText();
}
void Shop_manager::AddGold(int amount) {
    profile::add_amount(profile::kPlayerGold, amount);
    if (Header_manager* h = Header ? Header.get() : SceneHeader()) h->ShowGoldText();
}

void Shop_manager::CashBTN1() { AddCash(10000); }
void Shop_manager::CashBTN2() { AddCash(25000); }
void Shop_manager::CashBTN3() { AddCash(60000); }
void Shop_manager::CashBTN4() { AddCash(110000); }
void Shop_manager::GoldBTN1() { AddGold(100); }
void Shop_manager::GoldBTN2() { AddGold(300); }
void Shop_manager::GoldBTN3() { AddGold(1100); }
void Shop_manager::GoldBTN4() { AddGold(2200); }
void Shop_manager::ItemBTN1_Gernade1() { profile::add_amount(profile::kPlayerGernades, 3); }
void Shop_manager::ItemBTN2_Gernade2() { profile::add_amount(profile::kPlayerGernades, 5); }
void Shop_manager::ItemBTN3_FirstAid1() { profile::add_amount(profile::kPlayerHeals, 1); }
void Shop_manager::ItemBTN4_FirstAid2() { profile::add_amount(profile::kPlayerHeals, 2); }
void Shop_manager::OfferBTN1() { profile::set_int(profile::kPlayerIAPRemoveAds, 1); }
void Shop_manager::OfferBTN2() {
    for (int g : {3, 5, 7, 11}) profile::unlock_gun(g);
}
void Shop_manager::OfferBTN3() {
    for (int g : {4, 6, 8, 9, 10}) profile::unlock_gun(g);
}
void Shop_manager::OfferBTN4() {
    for (int g = 3; g <= 13; ++g) profile::unlock_gun(g);
    profile::set_int(profile::kPlayerIAPRemoveAds, 1);
}
