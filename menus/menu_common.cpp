/*
 * Gives the menu screens shared helpers for sounds, object switches and events. An event has two
 * possible routes, the RemoteValues facade and EventReporter. play_analytics_step takes both,
 * while level_start_event uses the facade alone, so a caller that wants both for a level start
 * must also call second_analytics_event.
 */
#include "menus/menu_common.h"

#include "ads/RemoteValues.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/profile_keys.h"
#include "sdk/analytics/event_reporter.h"
#include "shell/Audio_Manager.h"

namespace menus {

void play_sound(std::string_view name) {
    // Without a current world there is no scene to search, so this returns before the lookup and
    // without the warning.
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

bool facade_live() { return static_cast<bool>(RemoteValues::Instance); }

bool facade_usable() {
    // A profile without the key reads 0, so ads count as not removed.
    return facade_live() && game::profile::get_int(game::profile::kPlayerIAPRemoveAds, 0) == 0;
}

void second_analytics_event(const std::string& eventName) {
    sdk::analytics::EventReporter::report_event(eventName);
    // Sending at once keeps the event from waiting in the buffer for later ones.
    sdk::analytics::EventReporter::send_events_buffer();
}

void play_analytics_step(const std::string& eventName) {
    if (facade_usable()) {
        RemoteValues* facade = RemoteValues::Instance.get();
        facade->LogCustomEvent(eventName);
        facade->mainMenuAds();
    } else {
        engine::log::info(engine::str("RemoteValues skipped: ", eventName, " and mainMenuAds"));
    }
    second_analytics_event(eventName);
}

void level_start_event(const std::string& levelname, int levelNumber) {
    // No remove-ads check here; only a missing facade skips it.
    if (RemoteValues* facade = RemoteValues::Instance.get()) {
        facade->LogLevelStart(levelname, levelNumber);
        return;
    }
    engine::log::info(engine::str("RemoteValues skipped: LogLevelStart ", levelname, levelNumber));
}

}  // namespace menus
