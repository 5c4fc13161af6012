/*
 * Drives the gun screen: puts a gun on display, shows its ratings, and sells guns, paints and
 * upgrade levels. A gun button calls ShowonWeaponBTN, which swaps the model and sets up buying or
 * equipping, then SetGunSpecs, which fills the ratings. These two steps keep their gun in
 * current_weapon_displayed and CGunID; upgrades work on the first, paints on the second. The
 * purchases share one question panel with its Yes and No buttons, so listeners have to be removed
 * when a question ends. The balance is checked when asking and again when Yes is pressed.
 */
#include "menus/Gun_Selection_manager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/common/gun_upgrades.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"
#include "menus/Canves_Manager.h"
#include "menus/Gun_parts_Script.h"
#include "menus/Mission_Selection_manager.h"
#include "menus/itemInfo_Script.h"
#include "menus/menu_common.h"

namespace profile = game::profile;
using engine::GameObject;
using engine::Ref;

engine::Ref<Gun_Selection_manager> Gun_Selection_manager::Gun_Screen_instance;

// ============================================================================ [SECTION] screen

void Gun_Selection_manager::awake() { Gun_Screen_instance = this; }

// Each time the screen opens, side panels and unanswered questions are closed first; then the
// equipped gun is put on display through its button, a moment later. An equipped number without a
// button changes nothing.
void Gun_Selection_manager::on_enable() {
    CloseLeftPanels();
    for (auto& b : WeaponsX)
        if (b) b->Refresh_New();
    if (GunButton_Handler* b = button(profile::get_int(profile::kEquippedWeaponID, 0))) b->ShowWeapon();
}

void Gun_Selection_manager::Initialize() {
    // Remembers the camera's resting place before the paint view moves it; ShowWeaponPanal returns
    // it there.
    if (GunCamera) IniVals = GunCamera->transform()->position();
    if (SelectBTN) {
        SelectBTN->on_click().add_listener([] { Canves_Manager::Show<Mission_Selection_manager>(true); });
        SelectBTN->on_click().add_listener([] { Canves_Manager::ExtragunMenu(false); });
        SelectBTN->on_click().add_listener([] { menus::play_analytics_step("GunSelection_Play_Button"); });
    }
    if (PaintBTN) PaintBTN->on_click().add_listener([] { ShowSkinsPanal(); });
    if (WeaponBTN) WeaponBTN->on_click().add_listener([] { ShowWeaponPanal(); });
    if (UseSkinBTN) UseSkinBTN->on_click().add_listener([] { ShowWeaponPanal(); });
    if (UpgradeBTN) UpgradeBTN->on_click().add_listener([] { ShowUpgradePanal(); });
    if (UpgradeCloseBTN) UpgradeCloseBTN->on_click().add_listener([] { HideUpgradePanal(); });
    for (int i = 0; i < 3; ++i)
        if (UpgradeRows[static_cast<std::size_t>(i)].BuyBTN)
            UpgradeRows[static_cast<std::size_t>(i)].BuyBTN->on_click().add_listener([i] { BUYUpgrade(i); });
}

// Turns a gun number into its button. A number outside the list and an empty slot both give null,
// so callers test the result instead of the range.
GunButton_Handler* Gun_Selection_manager::button(int id) const {
    if (id < 0 || id >= static_cast<int>(WeaponsX.size())) return nullptr;
    return WeaponsX[static_cast<std::size_t>(id)].get();
}

GameObject* Gun_Selection_manager::model(int id) const {
    if (id < 0 || id >= static_cast<int>(WeaponsPlayers.size())) return nullptr;
    return WeaponsPlayers[static_cast<std::size_t>(id)].get();
}

// The button's flag is the answer here, not the profile, and a number without a button counts as
// not owned.
bool Gun_Selection_manager::GunOwned(int id) const {
    GunButton_Handler* b = button(id);
    return b && b->IS_GUN_Purchased;
}

void Gun_Selection_manager::CloseLeftPanels() {
    menus::set_active(NotEounghPanal, false);
    if (BuyPanal && BuyPanal->active_self()) IF_no();
    menus::set_active(UpgradePanal, false);
    if (!paint_panel_open_) return;
    // Undoes the paint view: the buy button and its listeners go, the model gets back its stored
    // paint in place of one merely tried on, and ShowWeaponPanal restores the camera and clears
    // paint_panel_open_.
    SetBuyBtn(false);
    GameObject* m = model(CGunID);
    if (auto* parts = m ? m->get_component_in_children<Gun_parts_Script>(true) : nullptr) parts->WearStoredPaint();
    ShowWeaponPanal();
}

// A gun without a model, or a model without the parts script, counts as having 0 paints, which
// keeps the paint button hidden.
int Gun_Selection_manager::PaintCount(int id) const {
    GameObject* m = model(id);
    auto* parts = m ? m->get_component_in_children<Gun_parts_Script>(true) : nullptr;
    return parts ? static_cast<int>(parts->GetPaints().size()) : 0;
}

void Gun_Selection_manager::ShowOwnedGunControls(int id) {
    if (PaintBTN) PaintBTN->game_object()->set_active(PaintCount(id) > 1);
    if (UpgradeBTN) UpgradeBTN->game_object()->set_active(true);
    menus::set_active(LockedSystem, false);
}

// ============================================================================ [SECTION] display

void Gun_Selection_manager::ShowonWeaponBTN(int ID) {
    // Puts gun ID on display. A locked gun gets the buy button and loses play, paint and upgrade;
    // an owned one becomes the equipped weapon. The ratings are left to SetGunSpecs, which the gun
    // button calls next.
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    GunButton_Handler* b = s->button(ID);
    if (!b || !s->model(ID)) {
        // Every gun number a button, the profile or an offer can name must be in both lists.
        engine::log::error(engine::str("Gun_Selection_manager: no gun ", ID, " in the catalogue"));
        return;
    }
    // Clears the listener left by the gun shown before. BuyGunCheck adds a new one for a locked
    // gun, and without this one press would ask about both.
    SetBuyGUNBtn(false);
    const int d = s->current_weapon_displayed;
    if (ID != d) {
        if (GameObject* old = s->model(d)) old->set_active(false);
        if (GunButton_Handler* ob = s->button(d)) ob->Set_GUN_SelectBox(false);
        s->current_weapon_displayed = ID;
    }
    s->model(ID)->set_active(true);
    b->Set_GUN_SelectBox(true);

    BuyGunCheck(ID);
    if (!b->IS_GUN_Purchased) {
        if (s->PaintBTN) s->PaintBTN->game_object()->set_active(false);
        if (s->UpgradeBTN) s->UpgradeBTN->game_object()->set_active(false);
        menus::set_active(s->UpgradePanal, false);
        menus::set_active(s->LockedSystem, true);
        // Leaves before the profile is written, so looking at a locked gun does not equip it.
        return;
    }
    s->ShowOwnedGunControls(ID);
    if (s->UpgradePanal && s->UpgradePanal->active_self()) s->RefreshUpgradePanal();
    profile::set_int(profile::kEquippedWeaponID, ID);
    engine::log::info(engine::str("Equipped Weapon ID is ", ID));
}

void Gun_Selection_manager::BuyGunCheck(int ID) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    GunButton_Handler* b = s ? s->button(ID) : nullptr;
    if (!b) return;
    if (b->IS_GUN_Purchased) {
        if (s->SelectBTN) s->SelectBTN->game_object()->set_active(true);
    } else {
        if (s->SelectBTN) s->SelectBTN->game_object()->set_active(false);
        BUYGunbtn(ID, b->GunName, b->Price, b->IS_Special_GUN);
    }
}

void Gun_Selection_manager::SetGunSpecs(int MagCap, int Damage, int FireRate, int Price, int GunID) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    // Shown here, a new gun is new no more.
    if (profile::is_gun_new(GunID)) {
        profile::clear_gun_new(GunID);
        if (GunButton_Handler* b = s->button(GunID)) b->Refresh_New();
    }
    // The same gun keeps its texts and running bars. RefreshSpecs sets CGunID to -1 to get past
    // this after an upgrade. The badge is handled above because it must go even when this returns.
    if (GunID == s->CGunID) return;
    s->CGunID = GunID;
    struct Rating {
        float value;
        Ref<engine::Text> text;
        Ref<engine::Image> bar;
    };
    namespace up = game::upgrades;
    // The ratings grow with the gun's upgrades, as the stats the mission gun gets do.
    auto shown = [GunID](int r, up::Stat st) { return up::shown_rating(r, st, up::level(GunID, st)); };
    // Ratings run from 0 to 10. A shown value of 7.5 gives the text 75% and a bar target of 0.75.
    const Rating ratings[] = {{shown(MagCap, up::Stat::MagCap), s->MagCapT, s->MagCapS},
                              {shown(FireRate, up::Stat::FireRate), s->FireRateT, s->FireRateS},
                              {shown(Damage, up::Stat::Damage), s->DamageT, s->DamageS}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Rating& r = ratings[i];
        if (r.text) r.text->text = std::to_string(static_cast<int>(std::lround(r.value * 10.0f))) + "%";
        // One run per bar: two at once would pull the fill towards two guns' ratings.
        s->stop_coroutine(s->bar_runs_[i]);
        if (r.bar) s->bar_runs_[i] = s->start_coroutine(s->AnimateBar(r.bar, r.value / 10.0f));
    }
    if (s->GunPriceText) s->GunPriceText->text = std::to_string(Price);
    if (s->GunNameTitle && GunID >= 0 && static_cast<std::size_t>(GunID) < s->WeaponsX.size() && s->WeaponsX[static_cast<std::size_t>(GunID)])
        s->GunNameTitle->text = s->WeaponsX[static_cast<std::size_t>(GunID)]->GunName;
}

// Moves the fill in steps of 0.05 until it has passed the target, so it can end up to one step
// beyond: from 0.50 towards 0.62 it goes 0.55, 0.60, 0.65 and stops. A fill equal to the target
// does not move.
engine::Coroutine Gun_Selection_manager::AnimateBar(Ref<engine::Image> bar, float target) {
    if (!bar) co_return;
    if (bar->fill_amount() < target) {
        // The image is tested again on each round, as it may be destroyed while the coroutine
        // waits.
        while (bar && bar->fill_amount() <= target) {
            bar->set_fill_amount(bar->fill_amount() + 0.05f);
            // The fill stops at 1: a full bar with a target of 1 is done.
            if (bar->fill_amount() >= 1.0f && target >= 1.0f) co_return;
            co_await engine::seconds(0.001f);
        }
    } else if (bar->fill_amount() > target) {
        while (bar && bar->fill_amount() >= target) {
            bar->set_fill_amount(bar->fill_amount() - 0.05f);
            // The mirror of the full bar: a fill that stops at 0 would stay >= a target of 0, and
            // the loop would not end.
            if (bar->fill_amount() <= 0.0f && target <= 0.0f) co_return;
            co_await engine::seconds(0.001f);
        }
    }
}

// ============================================================================ [SECTION] gun purchase

void Gun_Selection_manager::BUYGunbtn(int GunID, const std::string& GunName, int GunPrice, bool ISSpecialGun) {
    // Adds its listener without removing older ones, so it relies on SetBuyGUNBtn(false) having
    // run first, as in ShowonWeaponBTN. The gun's details are copied into the listener because the
    // press comes later.
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s || !s->BuyGUNBTN) return;
    s->BuyGUNBTN->game_object()->set_active(true);
    s->BuyGUNBTN->on_click().add_listener(
        [GunID, GunName, GunPrice, ISSpecialGun] { BUYGun(GunID, GunName, GunPrice, ISSpecialGun); });
}

void Gun_Selection_manager::SetBuyGUNBtn(bool valx) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    if (s->BuyGUNBTN) s->BuyGUNBTN->game_object()->set_active(valx);
    // Switching on merely shows the button. Switching off also empties Yes, No and buy, so that no
    // question about an earlier gun stays attached.
    if (valx) return;
    if (s->YesBTN) s->YesBTN->on_click().remove_all_listeners();
    if (s->NoBTN) s->NoBTN->on_click().remove_all_listeners();
    if (s->BuyGUNBTN) s->BuyGUNBTN->on_click().remove_all_listeners();
}

void Gun_Selection_manager::BUYGun(int GunID, const std::string& GunName, int GunPrice, bool ISSpecialGun) {
    // Asks before a gun is bought. Special guns are paid in gold, others in cash. A balance equal
    // to the price is enough; a smaller one shows the not-enough panel and closes the question
    // through IF_no.
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    const int balance = profile::get_int(ISSpecialGun ? profile::kPlayerGold : profile::kPlayerCash, 0);
    if (balance < GunPrice) {
        menus::set_active(s->NotEounghPanal, true);
        IF_no();
        return;
    }
    menus::set_active(s->BuyPanal, true);
    if (s->BuyText)
        s->BuyText->text = game::strings::format(ISSpecialGun ? "gun.buy_question_gold" : "gun.buy_question_cash",
                                                 {{"gun", game::strings::name("gun", GunName)}, {"price", std::to_string(GunPrice)}});
    if (s->YesBTN) {
        s->YesBTN->game_object()->set_active(true);
        s->YesBTN->on_click().add_listener(
            [GunID, GunPrice, ISSpecialGun] { IF_yes(GunID, GunPrice, ISSpecialGun); });
    }
    if (s->NoBTN) {
        s->NoBTN->game_object()->set_active(true);
        s->NoBTN->on_click().add_listener([] { IF_no(); });
    }
}

void Gun_Selection_manager::IF_yes(int GunID, int GunPrice, bool ISSpecialGun) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    engine::log::info(" Gun yes presed");
    // Charged only when the balance still covers the price: it never goes below 0.
    // Spend and unlock are one transaction: a kill between them cannot take the money only.
    const bool paid = profile::buy_gun(GunID, GunPrice, ISSpecialGun);
    if (!paid) {
        menus::set_active(s->NotEounghPanal, true);
        IF_no();
        return;
    }
    if (s->Header) {
        if (ISSpecialGun)
            s->Header->ShowGoldText();
        else
            s->Header->ShowCashText();
    }
    // The button's flag is what GunOwned reads, so paint and upgrade panels open for the gun from
    // here on.
    if (GunButton_Handler* b = s->button(GunID)) b->Set_GUN_Unlocked(true);
    // A listener left on Yes would run again with the next question, whichever kind of purchase
    // that is.
    if (s->YesBTN) s->YesBTN->on_click().remove_all_listeners();
    if (s->NoBTN) s->NoBTN->on_click().remove_all_listeners();
    if (s->BuyGUNBTN) {
        s->BuyGUNBTN->on_click().remove_all_listeners();
        s->BuyGUNBTN->game_object()->set_active(false);
    }
    if (s->SelectBTN) s->SelectBTN->game_object()->set_active(true);
    menus::set_active(s->BuyPanal, false);
    s->ShowOwnedGunControls(GunID);
}

// The No for guns and upgrades, also used to tidy up when the money is short. The buy button keeps
// its listener, so the player can ask again for the gun on display.
void Gun_Selection_manager::IF_no() {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    engine::log::info("Gun no Pressed");
    if (s->YesBTN) s->YesBTN->on_click().remove_all_listeners();
    if (s->NoBTN) s->NoBTN->on_click().remove_all_listeners();
    menus::set_active(s->BuyPanal, false);
}

// ============================================================================ [SECTION] paints

namespace {
itemInfo_Script* item_of(const Ref<GameObject>& go) { return go ? go->get_component<itemInfo_Script>() : nullptr; }

// Replaces a button's listeners instead of adding one. The paint view gives its buttons new work
// each time, and listeners that piled up would all run on one press.
void single_action(const Ref<engine::Button>& b, std::function<void()> f) {
    if (!b) return;
    b->on_click().remove_all_listeners();
    b->on_click().add_listener(std::move(f));
}

void show_button(const Ref<engine::Button>& b, bool on) {
    if (b) b->game_object()->set_active(on);
}
}  // namespace

void Gun_Selection_manager::ShowSkinsPanal() {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    if (!s->GunOwned(s->CGunID)) {
        // Paints are for owned guns: a locked gun's paint could be paid for and never worn.
        engine::log::warning("Gun_Selection_manager: no paint panel for a gun that is not owned");
        return;
    }
    menus::set_active(s->UpgradePanal, false);
    // CloseLeftPanels reads this to know that the paint view has to be undone; ShowWeaponPanal
    // clears it.
    s->paint_panel_open_ = true;
    if (s->GunCamera) {
        s->GunCamera->transform()->set_position(s->ZoomedVals);
        s->GunCamera->transform()->set_rotation(engine::math::identity());
    }
    if (s->Header) s->Header->AddButtons(false);
    for (auto* b : {&s->WeaponBTN, &s->LeftSkinBTN, &s->RightSkinBTN, &s->UseSkinBTN}) show_button(*b, true);
    show_button(s->PaintBTN, false);
    menus::set_active(s->WeaponScroller, false);
    menus::set_active(s->GunSpecsPanal, false);
    show_button(s->SelectBTN, false);
    ShowCustumization();
}

void Gun_Selection_manager::ShowCustumization() {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s || s->CGunID < 0) return;
    GameObject* m = s->model(s->CGunID);
    auto* parts = m ? m->get_component_in_children<Gun_parts_Script>(true) : nullptr;
    if (!parts) return;
    const int n = static_cast<int>(parts->GetPaints().size());
    // Cycling starts from the paint stored for this gun, or 0 when none is stored. The key is
    // built from the GunName in the model's parts script, not from the gun number.
    s->SkinI = profile::get_int(profile::gun_paint_key(parts->GunName), 0);
    engine::log::info(std::to_string(s->SkinI));
    single_action(s->LeftSkinBTN, [n] { CycleSkins(-1, n); });
    single_action(s->RightSkinBTN, [n] { CycleSkins(1, n); });
}

void Gun_Selection_manager::CycleSkins(int Valx, int Length) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s || Length <= 0) return;
    s->SkinI = (s->SkinI + Valx) % Length;  // C++ keeps the dividend's sign, as wanted
    // Stepping left from paint 0 of 4 gives -1 % 4 = -1, which becomes 3; stepping right from 3
    // gives 4 % 4 = 0.
    if (s->SkinI < 0) s->SkinI = Length - 1;
    GameObject* m = s->model(s->CGunID);
    if (auto* parts = m ? m->get_component_in_children<Gun_parts_Script>(true) : nullptr)
        parts->ActivePaints(s->SkinI);
}

// Buy and use exclude each other: valx true offers the paint for sale, false shows use. Switching
// back also clears the question's buttons and gives WeaponBTN its plain way back, which BUYITEMbtn
// had replaced.
void Gun_Selection_manager::SetBuyBtn(bool valx) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    show_button(s->BuyBTN, valx);
    show_button(s->UseSkinBTN, !valx);
    if (valx) return;
    for (auto* b : {&s->YesBTN, &s->NoBTN, &s->BuyBTN, &s->WeaponBTN})
        if (*b) (*b)->on_click().remove_all_listeners();
    if (s->WeaponBTN) s->WeaponBTN->on_click().add_listener([] { ShowWeaponPanal(); });
}

void Gun_Selection_manager::BUYITEMbtn(const Ref<GameObject>& ItemX, int ItemXID, const std::string& ItemType,
                                       const std::string& GunName, const Ref<GameObject>& OldItemX) {
    // Offers a paint for sale. Both ways on lead to BUYitem: the buy button, and WeaponBTN, whose
    // last argument true says that the player was leaving the paint view.
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    SetBuyBtn(true);
    if (s->PaintPriceText)
        if (auto* item = item_of(ItemX)) s->PaintPriceText->text = std::to_string(item->GetPrice());
    single_action(s->BuyBTN, [=] { BUYitem(ItemX, ItemXID, ItemType, GunName, OldItemX, false, false); });
    single_action(s->WeaponBTN, [=] { BUYitem(ItemX, ItemXID, ItemType, GunName, OldItemX, false, true); });
}

void Gun_Selection_manager::BUYitem(const Ref<GameObject>& ItemX, int ItemXID, const std::string& ItemType,
                                    const std::string& GunName, const Ref<GameObject>& OldItemX, bool isGunBtn,
                                    bool isBackBtn) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    itemInfo_Script* item = item_of(ItemX);
    if (!s || !item) return;
    // Paints cost gold. Too little of it ends the offer at once; the not-enough panel appears only
    // for a press on buy, not for a player on the way out.
    if (profile::get_int(profile::kPlayerGold, 0) < item->GetPrice()) {
        IF_no(ItemX, ItemXID, ItemType, GunName, OldItemX, isGunBtn);
        if (isBackBtn) {
            // Works because IF_no has already changed WeaponBTN's listener from BUYitem to
            // ShowWeaponPanal. Clicked before that, the button would lead straight back here.
            if (s->WeaponBTN) s->WeaponBTN->invoke_click();
        } else {
            menus::set_active(s->NotEounghPanal, true);
        }
        return;
    }
    menus::set_active(s->BuyPanal, true);
    if (s->BuyText)
        s->BuyText->text = game::strings::format("gun.buy_item_question", {{"type", ItemType},
                                                                           {"item", game::strings::name("paint", item->Getname())},
                                                                           {"gun", game::strings::name("gun", GunName)},
                                                                           {"price", std::to_string(item->GetPrice())}});
    if (s->YesBTN) {
        s->YesBTN->game_object()->set_active(true);
        s->YesBTN->on_click().add_listener(
            [=] { IF_yes(ItemX, ItemXID, ItemType, GunName, OldItemX, isGunBtn); });
    }
    if (s->NoBTN) {
        s->NoBTN->game_object()->set_active(true);
        s->NoBTN->on_click().add_listener([=] { IF_no(ItemX, ItemXID, ItemType, GunName, OldItemX, isGunBtn); });
    }
}

void Gun_Selection_manager::IF_yes(const Ref<GameObject>& ItemX, int ItemXID, const std::string& ItemType,
                                   const std::string& GunName, const Ref<GameObject>& OldItemX, bool isGunBtn) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    itemInfo_Script* item = item_of(ItemX);
    if (!s || !item) return;
    engine::log::info("yes presed");
    // The ownership test stands first, so buy_paint is not even tried for a gun that is not owned.
    if (!s->GunOwned(s->CGunID) || !profile::buy_paint(GunName, ItemXID, item->GetPrice())) {
        // The gun is not owned, or the balance fell since the question was asked: nothing
        // is charged or unlocked (charge, unlock and the shown paint are one transaction).
        IF_no(ItemX, ItemXID, ItemType, GunName, OldItemX, isGunBtn);
        menus::set_active(s->NotEounghPanal, true);
        return;
    }
    item->Set_Item_UNlocked(true);
    if (s->Header) s->Header->ShowGoldText();
    for (auto* b : {&s->YesBTN, &s->NoBTN, &s->BuyBTN})
        if (*b) (*b)->on_click().remove_all_listeners();
    show_button(s->BuyBTN, false);
    menus::set_active(s->BuyPanal, false);
    show_button(s->UseSkinBTN, true);
    // From here on WeaponBTN must lead straight back; its BUYitem listener would ask again for the
    // paint just bought.
    single_action(s->WeaponBTN, [] { ShowWeaponPanal(); });
    menus::set_active(ItemX, true);
    // Old and new paint can be the same object; hiding it then would undo the line above.
    if (OldItemX.get() != ItemX.get()) menus::set_active(OldItemX, false);
}

void Gun_Selection_manager::IF_no(const Ref<GameObject>& ItemX, int ItemXID, const std::string& ItemType,
                                  const std::string& GunName, const Ref<GameObject>& OldItemX, bool isGunBtn) {
    // Ends a paint offer without a purchase, after No or a failed payment: the question closes,
    // buy gives way to use, and the paint tried on is swapped for the old one.
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    engine::log::info("no Pressed");
    for (auto* b : {&s->YesBTN, &s->NoBTN, &s->BuyBTN})
        if (*b) (*b)->on_click().remove_all_listeners();
    show_button(s->BuyBTN, false);
    single_action(s->WeaponBTN, [] { ShowWeaponPanal(); });
    show_button(s->UseSkinBTN, true);
    menus::set_active(s->BuyPanal, false);
    menus::set_active(OldItemX, true);
    if (OldItemX.get() != ItemX.get()) menus::set_active(ItemX, false);
    profile::set_int(profile::gun_paint_key(GunName), 0);
    s->SkinI = 0;
}

void Gun_Selection_manager::ShowWeaponPanal() {
    // Leaves the paint view by reversing ShowSkinsPanal: camera, header buttons, arrows, gun row
    // and ratings go back to the plain gun screen.
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s) return;
    if (s->GunCamera) {
        s->GunCamera->transform()->set_position(s->IniVals);
        s->GunCamera->transform()->set_rotation(engine::math::identity());
    }
    if (s->Header) s->Header->AddButtons(true);
    s->paint_panel_open_ = false;
    for (auto* b : {&s->WeaponBTN, &s->LeftSkinBTN, &s->RightSkinBTN, &s->UseSkinBTN}) show_button(*b, false);
    menus::set_active(s->WeaponScroller, true);
    menus::set_active(s->GunSpecsPanal, true);
    // Play and Paint as the gun on display allows: only an owned gun has them.
    const bool owned = s->GunOwned(s->current_weapon_displayed);
    show_button(s->SelectBTN, owned);
    show_button(s->PaintBTN, owned && s->PaintCount(s->current_weapon_displayed) > 1);
}

void Gun_Selection_manager::Customizations(bool) { show_button(BuyBTN, false); }

// ============================================================================ [SECTION] upgrades

namespace {
namespace up = game::upgrades;

// The stat's name in the string table.
const char* stat_text(up::Stat s) {
    switch (s) {
        case up::Stat::MagCap: return "gun.magazine";
        case up::Stat::Damage: return "gun.damage";
        case up::Stat::FireRate: return "gun.fire_rate";
    }
    return "gun.damage";
}

std::string one_decimal(float v) {
    char buf[32];
    // One decimal keeps rates short: 12.34 becomes 12.3, where std::to_string would give
    // 12.340000.
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// The stat as the mission gun has it at `level`, as the player reads it.
std::string stat_value(const Gun_Selection_manager::GunBase& b, up::Stat st, int level) {
    switch (st) {
        case up::Stat::MagCap: return std::to_string(up::magazine(b.magazine, level)) + " rounds";
        case up::Stat::Damage: return std::to_string(static_cast<int>(std::lround(up::damage(b.damage, level))));
        case up::Stat::FireRate: {
            // Shots per second follow the fire clip: a clip shortened by the level.
            const float clip = up::fire_clip(1.0f, level);
            // The clip length starts from 1, so clip is a pure ratio. With 10 shots a second and a
            // ratio of 0.8 the text reads 12.5 shots/s.
            return one_decimal(b.shots_per_second / clip) + " shots/s";
        }
    }
    return "";
}

int rating_of(const GunButton_Handler& b, up::Stat st) {
    switch (st) {
        case up::Stat::MagCap: return b.MagCap;
        case up::Stat::Damage: return b.Damage;
        case up::Stat::FireRate: return b.FireRate;
    }
    return 0;
}
}  // namespace

void Gun_Selection_manager::RefreshSpecs(int id) {
    GunButton_Handler* b = button(id);
    if (!b) return;
    // SetGunSpecs returns early for the gun it showed last. Forgetting that number makes it work
    // out the ratings again, and it then sets CGunID back to id.
    CGunID = -1;
    SetGunSpecs(b->MagCap, b->Damage, b->FireRate, b->Price, id);
}

void Gun_Selection_manager::RefreshUpgradePanal() {
    // Rewrites the rows from the stored levels, so it can follow any change. Row i belongs to
    // kStats[i], the same index that BUYUpgrade receives from the row's button.
    const int id = current_weapon_displayed;
    GunButton_Handler* b = button(id);
    if (!b) return;
    if (UpgradeTitle) UpgradeTitle->text = game::strings::format("gun.upgrade_title", {{"gun", game::strings::name("gun", b->GunName)}});
    // id is not negative here, because button(id) found a gun. A gun past the end of GunBaseStats
    // gets the default figures.
    const GunBase base = id < static_cast<int>(GunBaseStats.size()) ? GunBaseStats[static_cast<std::size_t>(id)] : GunBase{};
    for (std::size_t i = 0; i < up::kStats.size(); ++i) {
        const up::Stat st = up::kStats[i];
        UpgradeRow& row = UpgradeRows[i];
        const int l = up::level(id, st);
        // A stat the gun does not have (the knife's magazine) has nothing to raise.
        const bool has = rating_of(*b, st) > 0 && !(st == up::Stat::MagCap && base.magazine <= 0);
        const bool complete = l >= up::kMaxLevel;
        if (row.LevelText)
            row.LevelText->text = !has ? game::tr("gun.upgrade_none")
                                  : complete ? game::tr("gun.upgrade_complete")
                                             : game::strings::format("gun.upgrade_level", {{"level", std::to_string(l)},
                                                                                           {"max", std::to_string(up::kMaxLevel)}});
        // The preview asks for level l + 1 only when the stat is not complete, so it does not go
        // past kMaxLevel. With 30 rounds now and 36 at the next level it reads 30 rounds -> 36
        // rounds.
        if (row.ValueText)
            row.ValueText->text = !has ? std::string()
                                  : complete ? stat_value(base, st, l)
                                             : stat_value(base, st, l) + " -> " + stat_value(base, st, l + 1);
        if (row.PriceText)
            row.PriceText->text = game::strings::format("gun.upgrade_price", {{"price", std::to_string(up::next_price(id, st))}});
        if (row.BuyBTN) row.BuyBTN->game_object()->set_active(has && !complete);
    }
}

void Gun_Selection_manager::ShowUpgradePanal() {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s || !s->UpgradePanal) return;
    if (!s->GunOwned(s->current_weapon_displayed)) {
        // Levels are for owned guns: a locked gun's level could be paid for and never used.
        engine::log::warning("Gun_Selection_manager: no upgrades for a gun that is not owned");
        return;
    }
    s->UpgradePanal->set_active(true);
    s->RefreshUpgradePanal();
}

void Gun_Selection_manager::HideUpgradePanal() {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (s) menus::set_active(s->UpgradePanal, false);
}

void Gun_Selection_manager::BUYUpgrade(int stat) {
    // Asks before the next level of one stat is bought, paid in cash. Stat number and ownership
    // are tested here and once more after Yes, since the question can stay open for a while.
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s || stat < 0 || stat >= static_cast<int>(up::kStats.size())) return;
    const int id = s->current_weapon_displayed;
    GunButton_Handler* b = s->button(id);
    if (!b || !s->GunOwned(id)) return;
    const up::Stat st = up::kStats[static_cast<std::size_t>(stat)];
    const int l = up::level(id, st);
    if (l >= up::kMaxLevel) return;
    const int price = up::next_price(id, st);
    if (profile::get_int(profile::kPlayerCash, 0) < price) {
        menus::set_active(s->NotEounghPanal, true);
        IF_no();
        return;
    }
    menus::set_active(s->BuyPanal, true);
    if (s->BuyText)
        s->BuyText->text = game::strings::format("gun.upgrade_question", {{"stat", game::tr(stat_text(st))},
                                                                          {"gun", game::strings::name("gun", b->GunName)},
                                                                          {"level", std::to_string(l + 1)},
                                                                          {"price", std::to_string(price)}});
    if (s->YesBTN) {
        // Yes may still carry the listener of an earlier press on another row; without this, one
        // Yes would buy both.
        s->YesBTN->on_click().remove_all_listeners();
        s->YesBTN->game_object()->set_active(true);
        // l is the level the gun has, not the one on offer: at level 0 the question names level 1
        // and 0 goes along, for buy_level to hold against the stored level.
        s->YesBTN->on_click().add_listener([id, stat, l] { IF_yes_upgrade(id, stat, l); });
    }
    if (s->NoBTN) {
        s->NoBTN->on_click().remove_all_listeners();
        s->NoBTN->game_object()->set_active(true);
        s->NoBTN->on_click().add_listener([] { IF_no(); });
    }
}

void Gun_Selection_manager::IF_yes_upgrade(int GunID, int stat, int level) {
    Gun_Selection_manager* s = Gun_Screen_instance.get();
    if (!s || stat < 0 || stat >= static_cast<int>(up::kStats.size())) return;
    const up::Stat st = up::kStats[static_cast<std::size_t>(stat)];
    // Spend and level are one transaction; a level bought elsewhere meanwhile buys nothing.
    const up::Buy r = s->GunOwned(GunID) ? up::buy_level(GunID, st, level) : up::Buy::NotKept;
    // Closes the question and drops its listeners whatever the result. Short cash then brings up
    // the not-enough panel; another refusal just gets the rows read again, as the level shown may
    // be out of date.
    IF_no();
    if (r == up::Buy::NotEnoughCash) menus::set_active(s->NotEounghPanal, true);
    if (r != up::Buy::Bought) {
        s->RefreshUpgradePanal();
        return;
    }
    engine::log::info(engine::str("Upgraded ", up::stat_name(st), " of gun ", GunID, " to level ", level + 1));
    if (s->Header) s->Header->ShowCashText();
    s->RefreshUpgradePanal();
    s->RefreshSpecs(GunID);
}
