#include "game/mission/MissionShop_Manager.h"

#include <initializer_list>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionHeader_Manger.h"

namespace profile = game::profile;

namespace {

void set_tab_image(engine::Button* b, const std::string& sprite) {
    if (!b) return;
    engine::Image* img = dynamic_cast<engine::Image*>(b->target_graphic.get());
    if (!img) img = b->get_component<engine::Image>();
    if (img) img->sprite = sprite;
}

void unlock_guns(std::initializer_list<int> guns) {
    for (int g : guns) profile::unlock_gun(g);
}

}  // namespace

MissionShop_Manager::MissionShop_Manager() {
    expose("ShowCashSet", [this] { ShowCashSet(); });
    expose("ShowGoldSet", [this] { ShowGoldSet(); });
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

void MissionShop_Manager::start() {
    Header = engine::find_object_of_type<MissionHeader_Manger>(true);
    OnStart();
}

void MissionShop_Manager::OnStart() {
    auto tab = [this](const engine::Ref<engine::Button>& b, engine::Ref<engine::GameObject> page) {
        if (!b) return;
        engine::Ref<engine::Button> self = b;
        b->on_click().add_listener([this, self, page] { SetScreenActive(self.get(), page.get()); });
    };
    tab(CashBTN, CashScreen);
    tab(GoldBTN, GoldScreen);
    tab(OfferBTN, OfferScreen);
    tab(ItemsBTN, ItemsScreen);
}

void MissionShop_Manager::SetScreenActive(engine::Button* ButtonX, engine::GameObject* ScreenX) {
    for (engine::Button* b : {CashBTN.get(), GoldBTN.get(), OfferBTN.get(), ItemsBTN.get()})
        set_tab_image(b, DisableIMG);
    for (engine::GameObject* g : {CashScreen.get(), GoldScreen.get(), OfferScreen.get(), ItemsScreen.get()})
        if (g) g->set_active(false);
    set_tab_image(ButtonX, SelectedIMG);
    if (ScreenX) ScreenX->set_active(true);
}

MissionHeader_Manger* MissionShop_Manager::SceneHeader() {
    auto* h = engine::find_object_of_type<MissionHeader_Manger>(true);
    if (!h) engine::log::error("MissionShop_Manager: no MissionHeader_Manger in the scene");
    return h;
}

void MissionShop_Manager::ShowCashSet() {
    SetScreenActive(CashBTN.get(), CashScreen.get());
    if (MissionHeader_Manger* h = SceneHeader()) h->AddButtons(false);
}

void MissionShop_Manager::ShowGoldSet() {
    SetScreenActive(GoldBTN.get(), GoldScreen.get());
    if (MissionHeader_Manger* h = SceneHeader()) h->AddButtons(false);
}

// Grants add with saturation: a balance near the top never wraps negative.
void MissionShop_Manager::GrantCash(int amount) {
    profile::add_amount(profile::kPlayerCash, amount);
    if (!Header) Header = SceneHeader();
    if (Header) Header->ShowCashText();
}

void MissionShop_Manager::GrantGold(int amount) {
    profile::add_amount(profile::kPlayerGold, amount);
    if (!Header) Header = SceneHeader();
    if (Header) Header->ShowGoldText();
}

void MissionShop_Manager::CashBTN1() { GrantCash(10000); }
void MissionShop_Manager::CashBTN2() { GrantCash(25000); }
void MissionShop_Manager::CashBTN3() { GrantCash(60000); }
void MissionShop_Manager::CashBTN4() { GrantCash(110000); }
void MissionShop_Manager::GoldBTN1() { GrantGold(100); }
void MissionShop_Manager::GoldBTN2() { GrantGold(300); }
void MissionShop_Manager::GoldBTN3() { GrantGold(1100); }
void MissionShop_Manager::GoldBTN4() { GrantGold(2200); }
void MissionShop_Manager::ItemBTN1_Gernade1() { profile::add_amount(profile::kPlayerGernades, 3); }
void MissionShop_Manager::ItemBTN2_Gernade2() { profile::add_amount(profile::kPlayerGernades, 5); }
void MissionShop_Manager::ItemBTN3_FirstAid1() { profile::add_amount(profile::kPlayerHeals, 1); }
void MissionShop_Manager::ItemBTN4_FirstAid2() { profile::add_amount(profile::kPlayerHeals, 2); }
void MissionShop_Manager::OfferBTN1() { profile::set_int(profile::kPlayerIAPRemoveAds, 1); }
void MissionShop_Manager::OfferBTN2() { unlock_guns({3, 5, 7, 11}); }
void MissionShop_Manager::OfferBTN3() { unlock_guns({4, 6, 8, 9, 10}); }
void MissionShop_Manager::OfferBTN4() {
    for (int g = 3; g <= 13; ++g) profile::unlock_gun(g);
    profile::set_int(profile::kPlayerIAPRemoveAds, 1);
}
