#include "menus/menu_common.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/profile_keys.h"
#include "shell/Audio_Manager.h"

namespace menus {

namespace {
FacadeHooks g_facade;
SecondAnalyticsHooks g_second;
}  // namespace

void play_sound(std::string_view name) {
    if (!engine::World::has_current()) return;
    if (auto* am = engine::find_object_of_type<Audio_Manager>()) {
        am->PlaySound(name);
        return;
    }
    engine::log::warning(engine::str("No Audio_Manager in the scene for (", name, ")"));
}

void set_active(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->set_active(on);
}

void install_facade(FacadeHooks hooks) { g_facade = std::move(hooks); }
void install_second_analytics(SecondAnalyticsHooks hooks) { g_second = std::move(hooks); }

bool facade_live() { return g_facade.live && g_facade.live(); }

bool facade_usable() {
    return facade_live() && game::profile::get_int(game::profile::kPlayerIAPRemoveAds, 0) == 0;
}

void second_analytics_event(const std::string& eventName) {
    if (!g_second.available || !g_second.available()) {
        engine::log::info(engine::str("Second analytics not available: skipped ", eventName));
        return;
    }
    if (g_second.report) g_second.report(eventName);
    if (g_second.send) g_second.send();
}

void play_analytics_step(const std::string& eventName) {
    if (facade_usable()) {
        if (g_facade.LogCustomEvent) g_facade.LogCustomEvent(eventName);
        if (g_facade.mainMenuAds) g_facade.mainMenuAds();
    } else {
        engine::log::info(engine::str("RemoteValues skipped: ", eventName, " and mainMenuAds"));
    }
    second_analytics_event(eventName);
}

void level_start_event(const std::string& levelname, int levelNumber) {
    if (facade_live() && g_facade.LogLevelStart) {
        g_facade.LogLevelStart(levelname, levelNumber);
        return;
    }
    engine::log::info(engine::str("RemoteValues skipped: LogLevelStart ", levelname, levelNumber));
}

}  // namespace menus
