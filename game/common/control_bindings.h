#pragma once
// The player's key, mouse and pad bindings in the profile: one string key per action,
// "Bind_<action id>" = its controls ("Bind_Fire1" = "Mouse Left,Pad RT"); an absent key
// keeps the action's defaults (engine/input/bindings.h, data/README.md).

#include <string>
#include <string_view>

namespace game {

/// The stored bindings onto the input (a stored set that is not sound is ignored, logged).
void apply_stored_bindings();
/// Binds on the input and stores the result; false with the reason, nothing changed.
bool bind_and_store(int action, std::string_view control, std::string* why);
/// The defaults, on the input and in the profile (the keys are removed).
void reset_bindings();

}  // namespace game
