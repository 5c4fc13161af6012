#pragma once
// What the menu screens share: the named button sounds, small object switches, and the
// door to the ad and analytics facade (`RemoteValues`) and the second analytics service.
//
// Facade calls go out only while its instance slot is live and, except for the level
// start, while "Player_IAP_RemoveAds" reads 0; the second service always hears the event.

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace menus {

/// Plays a named sound through the first audio manager in the scene; none is logged.
void play_sound(std::string_view name);

/// Null-safe activation of a designer reference.
void set_active(const engine::Ref<engine::GameObject>& go, bool on);

/// The facade's instance slot is live.
bool facade_live();
/// Live, and "Player_IAP_RemoveAds" reads 0: the menus may ask for ads and events.
bool facade_usable();

/// The Play buttons' step: the custom event and the main-menu ad through the facade when
/// usable, then the same event to the second analytics service.
void play_analytics_step(const std::string& eventName);
/// The progression start of a mission (sent without the remove-ads check).
void level_start_event(const std::string& levelname, int levelNumber);
/// Reports an event to the second analytics service and sends its buffer.
void second_analytics_event(const std::string& eventName);

}  // namespace menus
