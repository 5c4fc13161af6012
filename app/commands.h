#pragma once
// Script commands of each module, registered by the app on the runner.

#include <string>

#include "engine/automation/script_runner.h"

namespace app {

/// Press / release / tap virtual buttons, set axes, touches, click UI buttons, expect texts.
void register_input_ui_commands(engine::ScriptRunner& runner);
/// Expect and set profile keys, dump the profile.
void register_prefs_commands(engine::ScriptRunner& runner);
/// A finger on a control where it is drawn; checks of the body, the view and HUD numbers.
void register_play_commands(engine::ScriptRunner& runner);
/// Bring a mission to its end (hurt the player, kill the zombies) and check named sounds.
void register_mission_commands(engine::ScriptRunner& runner);
/// The scroll wheel.
void register_view_commands(engine::ScriptRunner& runner);
/// Fight as a thumb does: aim the view at tagged objects, wait for a text to change.
void register_combat_commands(engine::ScriptRunner& runner);
/// Wait for what arrives over the network, in wall-clock time.
void register_net_commands(engine::ScriptRunner& runner);
/// Send the app lifecycle events (background, foreground, low memory); expect the sound
/// suspended and the time scale.
void register_lifecycle_commands(engine::ScriptRunner& runner);
/// `screenshot FILE`. Registered in every run, so that a headless run can name the line
/// it refuses (refuse_window_commands).
void register_window_commands(engine::ScriptRunner& runner);
/// "FILE:LINE: ..." for the first line of a loaded script that needs a window, else "".
std::string refuse_window_commands(const engine::ScriptRunner& runner);

}  // namespace app
