#pragma once
// Every player-facing text, by id, from one table per language: data/strings/<lang>.json,
// a flat object of id -> UTF-8 text. English ("en") is the reference every other table is
// checked against. The language is $OVERRUN_LANGUAGE (default "en"); a missing table
// falls back to English. A missing id shows the id itself and is logged once.
// Texts may hold named slots, "{n}", filled by format().

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::strings {

using Table = std::map<std::string, std::string, std::less<>>;

/// The text of `id` in the current language (loaded on first use).
const std::string& text(std::string_view id);
/// text(id) with each "{name}" slot replaced by its value; unknown slots stay as they are.
std::string format(std::string_view id, std::initializer_list<std::pair<std::string_view, std::string>> values);

/// Loads `lang` ("" = $OVERRUN_LANGUAGE, else "en"). Problems are logged, good entries kept.
void load(std::string_view lang = {});
/// The language of the loaded table.
const std::string& language();

/// Parses a table. `problems` gets one line per fault, naming `file` and the id: not an
/// object, a duplicate or badly formed id, a text that is not a string or empty, an
/// unbalanced slot; against a `reference` table, ids it lacks or does not know and slots
/// that differ from it. The good entries are returned.
Table parse(std::string_view file, std::string_view json, const Table* reference, std::vector<std::string>& problems);

/// A name from a designer table (a gun, a shop pack) as the player reads it: the current
/// language's "names.KIND.SLUG" entry when it has one (SLUG: the English name in lower case,
/// other characters as '_': "M9 Pistol" is "names.gun.m9_pistol"), else the name itself. The
/// tables stay the English source, so English has no such entries and nothing is logged.
std::string name(std::string_view kind, std::string_view english);
/// The same, for a name whose row has a steadier key than its text (a shop pack's operation:
/// its label lists the guns of the offer): "names.KIND.SLUG-OF-KEY", else `english`.
std::string name(std::string_view kind, std::string_view key, std::string_view english);
/// The id name() looks up.
std::string name_id(std::string_view kind, std::string_view key);

/// The "{name}" slots of a text, sorted; false when its braces do not pair up.
bool slots(std::string_view text, std::vector<std::string>& out);

}  // namespace game::strings

namespace game {
/// Short for strings::text: the player-facing text of `id`.
inline const std::string& tr(std::string_view id) { return strings::text(id); }
}  // namespace game
