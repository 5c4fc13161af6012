/*
 * Switches the shop panel's tabs and pages and keeps the header in step with it. A tab press goes
 * straight to SetScreenActive, while the header enters through ShowCashSet or ShowGoldSet, which
 * also lock its currency buttons. RefreshCash and RefreshGold make the header redraw its figures.
 */
#include "game/mission/MissionShop_Manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/mission/MissionHeader_Manger.h"

namespace {

void set_tab_image(engine::Button* b, const std::string& sprite) {
    if (!b) return;
    // The target graphic may be absent or not an Image; then the button's own Image component is
    // used, and with neither the tab stays as it is.
    engine::Image* img = dynamic_cast<engine::Image*>(b->target_graphic.get());
    if (!img) img = b->get_component<engine::Image>();
    if (img) img->sprite = sprite;
}

}  // namespace

MissionShop_Manager::MissionShop_Manager() {
    expose("ShowCashSet", [this] { ShowCashSet(); });
    expose("ShowGoldSet", [this] { ShowGoldSet(); });
    expose_grants(*this);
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
    // Everything is reset before the chosen pair is set, so a page shown earlier cannot stay open
    // beside it.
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
    // The lock lasts until the header's BackToMPSystem lifts it.
    if (MissionHeader_Manger* h = SceneHeader()) h->AddButtons(false);
}

void MissionShop_Manager::ShowGoldSet() {
    SetScreenActive(GoldBTN.get(), GoldScreen.get());
    if (MissionHeader_Manger* h = SceneHeader()) h->AddButtons(false);
}

void MissionShop_Manager::RefreshCash() {
    // Looks the header up late if start has not stored it. The text is read from the profile, so a
    // new balance must be stored before this call.
    if (!Header) Header = SceneHeader();
    if (Header) Header->ShowCashText();
}

void MissionShop_Manager::RefreshGold() {
    if (!Header) Header = SceneHeader();
    if (Header) Header->ShowGoldText();
}
