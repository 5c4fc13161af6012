/*
 * Wires both buttons once in awake; either may be unset, and No only deactivates this object.
 */
#include "shell/ExitingGame_script.h"

#include "engine/core/game_object.h"
#include "engine/platform/system.h"

void ExitingGame_script::awake() {
    if (YesBTN) YesBTN->on_click().add_listener([this] { QuitingGame(); });
    if (NoBTN) NoBTN->on_click().add_listener([this] { game_object()->set_active(false); });
}

void ExitingGame_script::QuitingGame() { engine::Application::quit(); }
