/*
 * Shows one shop page at a time and passes balance updates on to the header. Tab presses and the
 * Show...Set methods all end in SetScreenActive, which resets the four tabs and pages before it
 * marks one. The Show...Set methods also switch off the header's add and settings buttons; a tab
 * press leaves those alone.
 */
#include "menus/Shop_manager.h"

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "menus/menu_common.h"

Shop_manager::Shop_manager() {
    expose_grants(*this);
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
    // Everything is turned off first, so a second call with the same page ends in the same state,
    // and a null ScreenX leaves no page showing.
    for (auto* b : {CashBTN.get(), GoldBTN.get(), OfferBTN.get(), ItemsBTN.get()}) look(b, DisableIMG);
    for (auto* s : {CashScreen.get(), GoldScreen.get(), OfferScreen.get(), ItemsScreen.get()})
        if (s) s->set_active(false);
    look(ButtonX, SelectedIMG);
    if (ScreenX) ScreenX->set_active(true);
}

Header_manager* Shop_manager::SceneHeader() const { return engine::find_object_of_type<Header_manager>(true); }

void Shop_manager::ShowCashSet() {
    SetScreenActive(CashBTN.get(), CashScreen.get());
    // The header is searched for here instead of read from Header, so this also works before
    // start() has run.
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

void Shop_manager::RefreshCash() {
    // Header may still be empty before start(); a refresh that comes earlier searches the scene,
    // and with no header found it does nothing.
    if (Header_manager* h = Header ? Header.get() : SceneHeader()) h->ShowCashText();
}
void Shop_manager::RefreshGold() {
    if (Header_manager* h = Header ? Header.get() : SceneHeader()) h->ShowGoldText();
}
