#pragma once
// Shared steps of the mission's way out: the end screens, their header and the pause menu
// all click, leave for the menus or another mission, and report the choice the same way.

#include <string_view>

class RemoteValues;

namespace game::endflow {

inline constexpr const char* kMenuScene = "UI_Screen";
/// The debug line of a mission number that cannot move on.
inline constexpr const char* kCannotShift = "Cannot Shift Scene EOM";

/// Plays a named sound through the scene's first audio manager.
void play(std::string_view sound);

/// A scene may be left only once: the menus load in the background, and a second tap (or a
/// second button) during that load would move the mission number twice. True for the first
/// caller in the current scene; later callers get false and a log line.
bool claim_scene_exit(std::string_view who);
/// Gives the claim back when the load could not start, so the player is not stuck.
void release_scene_exit();

/// The menus, behind the scene loader's loading screen, as the only scene.
/// These three return false (the scene manager has logged why) when nothing will load.
bool load_menus();
/// A scene by build index, at once, as the only scene.
bool load_build_index(int build_index);
/// The active scene again, by its build index.
bool reload_active_scene();

/// "Player_IAP_RemoveAds" set: no facade calls at all.
bool ads_removed();
/// The facade when its instance slot is live and ads are not removed; else null.
RemoteValues* usable_facade();
/// Reports an event to the second analytics service and sends its buffer.
void second_analytics(std::string_view event);
/// Reports a choice: the facade's custom event and then its ad placement (none when
/// `placement` is empty) unless ads are removed, and the event to the second analytics
/// service either way.
void report_choice(std::string_view event, std::string_view placement);

}  // namespace game::endflow
