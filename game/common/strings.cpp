/*
 * Holds the game's texts by id and serves them in the chosen language. load() reads the English
 * table first and lays a translation over it, so an id the translation lacks still has a text.
 * parse() drops bad entries one at a time and reports them, and checks a translation against the
 * English ids and slots. The lookups share one state and load it on first use, so no explicit call
 * to load() is needed before them.
 */
#include "game/common/strings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/texts.h"
#include "game/common/data_path.h"

namespace game::strings {

namespace {

struct State {
    bool loaded = false;
    // The language really in use: it stays "en" when the wanted translation has no usable entry.
    std::string lang;
    Table table;
    // Ids already reported as missing. text() also returns references to these strings, which
    // works because a set does not move its elements. A reload does not clear it.
    std::set<std::string, std::less<>> warned;
};
// A local static is built on first use, so lookups made during the start-up of other files find it
// ready.
State& state() {
    static State s;
    return s;
}

bool good_id(std::string_view id) {
    if (id.empty() || id.front() == '.' || id.back() == '.') return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    });
}

bool read_file(const std::filesystem::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// `reference` is null for the English table itself. A file that cannot be opened gives an empty
// table, which load() takes as a sign to stay with English.
Table load_file(const std::string& lang, const Table* reference) {
    const std::string file = "strings/" + lang + ".json";
    const auto path = data_path(file);
    std::string json;
    if (!read_file(path, json)) {
        engine::log::warning(engine::str("strings: no table ", path.string()));
        return {};
    }
    std::vector<std::string> problems;
    Table t = parse(file, json, reference, problems);
    for (const auto& p : problems) engine::log::warning("strings: " + p);
    return t;
}

}  // namespace

// Collects the names between braces, sorted, so a translation may put them in another order. "{b}
// of {a}" gives a, b. Repeats are kept, so using a slot twice differs from using it once. After
// false, `out` may hold part of the slots.
bool slots(std::string_view text, std::vector<std::string>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '}') return false;
        if (text[i] != '{') {
            ++i;
            continue;
        }
        // The next brace of either kind must be the closing one, which refuses nested braces as in
        // "{a{b}" as well as an unclosed "{a". An empty "{}" is refused too.
        const std::size_t close = text.find_first_of("{}", i + 1);
        if (close == std::string_view::npos || text[close] != '}' || close == i + 1) return false;
        out.emplace_back(text.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    std::sort(out.begin(), out.end());
    return true;
}

Table parse(std::string_view file, std::string_view json, const Table* reference, std::vector<std::string>& problems) {
    Table out;
    const std::string f(file);
    // Duplicate ids: the parser keeps the last silently, so count keys as they are read.
    std::map<std::string, int> seen;
    auto note_keys = [&](int depth, nlohmann::json::parse_event_t ev, nlohmann::json& parsed) {
        // Depth 1 means keys of the outermost object; keys inside a nested value are not ids and
        // are not counted.
        if (ev == nlohmann::json::parse_event_t::key && depth == 1) ++seen[parsed.get<std::string>()];
        return true;
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(json.begin(), json.end(), note_keys);
    } catch (const nlohmann::json::exception& e) {
        problems.push_back(f + ": not readable JSON: " + e.what());
        return out;
    }
    if (!j.is_object()) {
        problems.push_back(f + ": must be an object of id -> text");
        return out;
    }
    for (const auto& [id, n] : seen)
        if (n > 1) problems.push_back(f + ": id \"" + id + "\" appears " + std::to_string(n) + " times");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& id = it.key();
        if (!good_id(id)) {
            problems.push_back(f + ": id \"" + id + "\" is not lower-case words joined by '.' or '_'");
            continue;
        }
        if (!it->is_string()) {
            problems.push_back(f + ": \"" + id + "\" is not a text");
            continue;
        }
        std::string value = it->get<std::string>();
        if (value.empty()) {
            problems.push_back(f + ": \"" + id + "\" is empty");
            continue;
        }
        std::vector<std::string> mine;
        if (!slots(value, mine)) {
            problems.push_back(f + ": \"" + id + "\" has an unpaired { or }");
            continue;
        }
        // Names from the designer tables have their English there, not in the English table.
        if (reference && id.starts_with("names.")) {
            if (!mine.empty()) {
                problems.push_back(f + ": \"" + id + "\" is a name and takes no slots");
                continue;
            }
        } else if (reference) {
            auto ref = reference->find(id);
            if (ref == reference->end()) {
                problems.push_back(f + ": \"" + id + "\" is not an id of the English table");
                continue;
            }
            std::vector<std::string> theirs;
            // The result can be ignored, because the reference table comes from parse(), which
            // lets in only texts whose slots are well formed.
            slots(ref->second, theirs);
            if (mine != theirs) {
                problems.push_back(f + ": \"" + id + "\" has other slots than the English text");
                continue;
            }
        }
        out.emplace(id, std::move(value));
    }
    if (reference) {
        // One line for all the gaps: a half-done translation should not flood the log.
        std::vector<std::string> missing;
        for (const auto& [id, text] : *reference)
            if (!j.contains(id)) missing.push_back(id);
        if (!missing.empty()) {
            std::string line = f + ": " + std::to_string(missing.size()) + " ids missing:";
            // Names at most eight ids. With ten missing, the line says 10, lists the first eight
            // and ends in "...".
            for (std::size_t i = 0; i < missing.size() && i < 8; ++i) {
                line.append(" \"").append(missing[i]).append("\"");
            }
            if (missing.size() > 8) line += " ...";
            problems.push_back(line);
        }
    }
    return out;
}

void load(std::string_view lang) {
    State& s = state();
    std::string want(lang);
    // An explicit language wins over the environment variable, and with neither the game uses
    // English.
    if (want.empty())
        if (const char* env = std::getenv("OVERRUN_LANGUAGE"); env && *env) want = env;
    // The name becomes part of a file path, so one with a slash, backslash or dot falls back to
    // English instead of leading out of the strings folder.
    if (want.empty() || want.find_first_of("/\\.") != std::string::npos) want = "en";
    Table english = load_file("en", nullptr);
    // Replacing the table ends the life of its texts, so a reference from an earlier text() call
    // must not be kept across a load.
    s.table = std::move(english);
    s.lang = "en";
    if (want != "en") {
        Table other = load_file(want, &s.table);
        // One usable entry is enough to switch the language.
        if (!other.empty()) {
            // Ids the translation lacks keep their English text.
            for (auto& [id, text] : other) s.table[id] = std::move(text);
            s.lang = want;
        } else {
            engine::log::warning(engine::str("strings: no usable ", want, " table; texts stay English"));
        }
    }
    s.loaded = true;
    // The sdk's dialogs read their texts from this table too.
    engine::texts::install([](std::string_view id) { return text(id); });
}

const std::string& language() {
    if (!state().loaded) load();
    return state().lang;
}

const std::string& text(std::string_view id) {
    State& s = state();
    if (!s.loaded) load();
    auto it = s.table.find(id);
    if (it != s.table.end()) return it->second;
    // Shown as the id, so a missing text is visible on screen and in the log once.
    auto w = s.warned.find(id);
    if (w == s.warned.end()) {
        engine::log::warning(engine::str("strings: no text for id \"", std::string(id), "\" in ", s.lang));
        w = s.warned.emplace(id).first;
    }
    return *w;
}

// Turns a designer's name into an id that good_id() accepts. Letters are lowered and each run of
// other characters becomes one '_', but not at the start or end: kind "gun" with key " Big Gun-2 "
// gives "names.gun.big_gun_2".
std::string name_id(std::string_view kind, std::string_view key) {
    std::string id = "names.";
    id.append(kind).push_back('.');
    bool gap = false;
    for (char c : key) {
        const char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) {
            // The gap is written only when another letter or digit follows, which is why trailing
            // characters leave no '_'.
            if (gap && id.back() != '.') id.push_back('_');
            id.push_back(l);
            gap = false;
        } else {
            gap = true;
        }
    }
    return id;
}

std::string name(std::string_view kind, std::string_view key, std::string_view english) {
    State& s = state();
    if (!s.loaded) load();
    // English names come straight from the caller, so they need no entry in the English table.
    if (s.lang == "en") return std::string(english);
    auto it = s.table.find(name_id(kind, key));
    // Unlike text(), a missing name is not logged; the player simply sees the English one.
    return it != s.table.end() ? it->second : std::string(english);
}

// The English name doubles as the key, so rewording it changes the id and the translations must
// follow.
std::string name(std::string_view kind, std::string_view english) { return name(kind, english, english); }

std::string format(std::string_view id, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    return engine::texts::fill(text(id), values);
}

}  // namespace game::strings
