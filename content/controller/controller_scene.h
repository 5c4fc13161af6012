#pragma once
// The touch-controls scene "Controller", added on top of every mission scene: a move
// stick, a look pad and the action buttons, on the sides the player chose in settings.

#include "engine/core/game_object.h"

namespace content {

inline constexpr const char* kControllerScene = "Controller";
/// Drawn above the heads-up display so the controls take the touches they cover.
inline constexpr int kControllerSortOrder = 20;

/// The profile's "Player_controlSet": 1 puts the stick on the right, anything else
/// (0, or a value the settings never write) on the left.
bool stick_on_right(int control_set);

/// Builds the controls canvas in the scene being built, reading "Player_controlSet".
engine::GameObject* build_controller();

}  // namespace content
