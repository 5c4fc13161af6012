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
/// `screenshot FILE`. Registered in every run, so that a headless run can name the line
/// it refuses (refuse_window_commands).
void register_window_commands(engine::ScriptRunner& runner);
/// "FILE:LINE: ..." for the first line of a loaded script that needs a window, else "".
std::string refuse_window_commands(const engine::ScriptRunner& runner);

}  // namespace app
