#pragma once
// What the menu screens share: the named button sounds, small object switches, and the
// door to the ad and analytics facade and the second analytics service.
//
// The facade (`RemoteValues`) and the second analytics service live in the ads layer,
// which plugs in here with install_facade / install_second_analytics. Until it does, or
// while its instance slot is empty, every call is skipped with a log line, as the game
// does whenever the facade is missing.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace menus {

/// Plays a named sound through the first audio manager in the scene; none is logged.
void play_sound(std::string_view name);

/// Null-safe activation of a designer reference.
void set_active(const engine::Ref<engine::GameObject>& go, bool on);

struct FacadeHooks {
    std::function<bool()> live;  // the facade's instance slot holds a live object
    std::function<void(const std::string& eventName)> LogCustomEvent;
    std::function<void()> mainMenuAds;
    std::function<void(const std::string& levelname, int levelNumber)> LogLevelStart;
};
struct SecondAnalyticsHooks {
    std::function<bool()> available;
    std::function<void(const std::string& eventName)> report;
    std::function<void()> send;
};

void install_facade(FacadeHooks hooks);  // empty hooks uninstall
void install_second_analytics(SecondAnalyticsHooks hooks);

/// The facade's instance slot is live.
bool facade_live();
/// Live, and "Player_IAP_RemoveAds" reads 0: the menus may ask for ads and events.
bool facade_usable();

/// The Play buttons' step: the custom event and the main-menu ad through the facade when
/// usable, then the same event to the second analytics service.
void play_analytics_step(const std::string& eventName);
/// The progression start of a mission (sent without the remove-ads check).
void level_start_event(const std::string& levelname, int levelNumber);
/// Reports an event to the second analytics service and sends its buffer, when it is there.
void second_analytics_event(const std::string& eventName);

}  // namespace menus
