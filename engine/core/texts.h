#pragma once
// Player-facing texts by id, for the layers below the game (the sdk's stand-in dialogs):
// the game installs its string table's lookup; until it does, an id reads as itself.
// Texts may hold named slots, "{name}", filled by format().

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace engine::texts {

using Lookup = std::function<std::string(std::string_view id)>;
/// The lookup texts come from (empty: none, ids read as themselves).
void install(Lookup lookup);
std::string get(std::string_view id);
/// get(id) with each "{name}" slot replaced by its value.
std::string format(std::string_view id, std::initializer_list<std::pair<std::string_view, std::string>> values);
/// Fills the "{name}" slots of `text`; unknown slots stay as they are.
std::string fill(std::string text, std::initializer_list<std::pair<std::string_view, std::string>> values);

}  // namespace engine::texts
