#pragma once
// Script commands of each module, registered by the app on the runner.

#include "engine/automation/script_runner.h"

namespace app {

/// Press / release / tap virtual buttons, set axes, touches, click UI buttons, expect texts.
void register_input_ui_commands(engine::ScriptRunner& runner);
/// Expect and set profile keys, dump the profile.
void register_prefs_commands(engine::ScriptRunner& runner);
/// A finger on a control where it is drawn; checks of the body, the view and HUD numbers.
void register_play_commands(engine::ScriptRunner& runner);
/// Send the app lifecycle events (background, foreground, low memory); expect the sound
/// suspended and the time scale.
void register_lifecycle_commands(engine::ScriptRunner& runner);

}  // namespace app
