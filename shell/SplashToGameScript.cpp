/*
 * Chooses between the menus and the privacy screen from the stored mission id. The handlers are
 * exposed by name so the scene can call them; both answers lead to the same scene, while the
 * privacy button opens the policy and leaves the screen up.
 */
#include "shell/SplashToGameScript.h"

#include "engine/core/world.h"
#include "engine/platform/system.h"
#include "game/common/profile_keys.h"

namespace {
void load_menus() { engine::World::current().scenes().load_scene("UI_Screen"); }
}  // namespace

SplashToGameScript::SplashToGameScript() {
    expose("GoToGame_Event", [this] { GoToGame_Event(); });
    expose("DoOnYes", [this] { DoOnYes(); });
    expose("DoOnNo", [this] { DoOnNo(); });
    expose("DoOnPrivacyBTN", [this] { DoOnPrivacyBTN(); });
}

void SplashToGameScript::GoToGame_Event() {
    // A missing id reads as 0 and counts as a first run.
    if (game::profile::get_int(game::profile::kMissionId, 0) != 0) {
        load_menus();
        return;
    }
    for (auto& o : SSObj)
        if (o) o->set_active(false);
    if (PrivacyPolicyScreen) PrivacyPolicyScreen->set_active(true);
}

void SplashToGameScript::DoOnYes() { load_menus(); }
void SplashToGameScript::DoOnNo() { load_menus(); }
void SplashToGameScript::DoOnPrivacyBTN() { engine::Application::open_url(PrivacyPolicyURL); }
