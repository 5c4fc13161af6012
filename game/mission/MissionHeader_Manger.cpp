/*
 * Shows the profile's cash and gold on an end screen, opens the shop panel and leads back to the
 * menus. OpenShop and BackToMPSystem are opposites: the first swaps the footer and the menu button
 * for the shop and its back button, the second restores them. Leaving for the menus needs the
 * scene-exit claim, and after a won mission it moves the stored mission number on before loading.
 */
#include "game/mission/MissionHeader_Manger.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/system.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionShop_Manager.h"
#include "game/mission/end_flow.h"

namespace profile = game::profile;
namespace endflow = game::endflow;

namespace {
void show(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->game_object()->set_active(on);
}
void show(const engine::Ref<engine::GameObject>& g, bool on) {
    if (g) g->set_active(on);
}
void interactable(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->set_interactable(on);
}
}  // namespace

MissionHeader_Manger::MissionHeader_Manger() {
    expose("BackToMainMenuFun", [this] { BackToMainMenuFun(); });
    expose("BackToMPSystem", [this] { BackToMPSystem(); });
    expose("DoOnMoreAppsBTN", [this] { DoOnMoreAppsBTN(); });
    expose("DoOnPrivacyBTN", [this] { DoOnPrivacyBTN(); });
}

void MissionHeader_Manger::start() {
    ShowCashText();
    ShowGoldText();
    if (BackToMainBTN) BackToMainBTN->on_click().add_listener([this] { BackToMainMenuFun(); });
    if (BackToMPBTN) BackToMPBTN->on_click().add_listener([this] { BackToMPSystem(); });
    if (CashBTN) CashBTN->on_click().add_listener([this] { OpenShop(true); });
    if (GoldBTN) GoldBTN->on_click().add_listener([this] { OpenShop(false); });
}

void MissionHeader_Manger::OpenShop(bool cash) {
    endflow::play("Button_click_Audio_2");
    show(ShopScreen, true);
    // The component is looked up on the panel itself. With no panel or no component the header
    // still switches over, so its back button appears and leads out again.
    MissionShop_Manager* shop = ShopScreen ? ShopScreen->get_component<MissionShop_Manager>() : nullptr;
    if (shop) {
        if (cash)
            shop->ShowCashSet();
        else
            shop->ShowGoldSet();
    } else {
        engine::log::error("MissionHeader_Manger: the shop screen carries no MissionShop_Manager");
    }
    show(Footer, false);
    show(BackToMainBTN, false);
    show(BackToMPBTN, true);
    // The pressed button goes last, as the scene wired it.
    interactable(cash ? GoldBTN : CashBTN, false);
    interactable(cash ? CashBTN : GoldBTN, false);
}

void MissionHeader_Manger::ShowCashText() {
    if (CashTXT) CashTXT->text = std::to_string(profile::get_int(profile::kPlayerCash, 0));
}

void MissionHeader_Manger::ShowGoldText() {
    if (GoldTXT) GoldTXT->text = std::to_string(profile::get_int(profile::kPlayerGold, 0));
}

void MissionHeader_Manger::AddButtons(bool valx) {
    interactable(CashBTN, valx);
    interactable(GoldBTN, valx);
}

void MissionHeader_Manger::BackToMPSystem() {
    // Unlocks both currency buttons, which OpenShop and the shop's AddButtons(false) left locked.
    interactable(CashBTN, true);
    interactable(GoldBTN, true);
    show(ShopScreen, false);
    show(Footer, true);
    show(BackToMainBTN, true);
    show(BackToMPBTN, false);
}

void MissionHeader_Manger::BackToMainMenuFun() {
    // A refused claim returns before the mission number is touched, so a press during another exit
    // changes nothing.
    if (!endflow::claim_scene_exit("MissionHeader_Manger")) return;
    endflow::play("Button_click_Audio_1");
    if (IswWonLevel) {
        const int m = profile::get_int(profile::kMissionId, 0);
        // The number climbs only while it is below kMissionsDone; at or past it the menus load
        // with the number unchanged.
        if (m >= profile::kMissionsDone)
            engine::log::info(endflow::kCannotShift);
        else
            profile::set_int(profile::kMissionId, m + 1);
    }
    // The claim is given back when the load fails, otherwise the exits that ask for it would stay
    // refused.
    if (!endflow::load_menus()) endflow::release_scene_exit();
}

void MissionHeader_Manger::DoOnMoreAppsBTN() { engine::Application::open_url(MoreAppsURL); }

void MissionHeader_Manger::DoOnPrivacyBTN() { engine::Application::open_url(PrivacyPolicyURL); }
