// The player-facing string table: the shipped English table is clean, bad tables are
// reported entry by entry, a translation is held to the English ids and slots, and a
// missing id shows itself and is logged once.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <set>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "game/common/data_path.h"
#include "game/common/strings.h"

namespace fs = std::filesystem;
using namespace game;

namespace {
std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
bool mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const auto& p : problems)
        if (p.find(what) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST(Strings, TheShippedEnglishTableIsClean) {
    std::vector<std::string> problems;
    const std::string json = read(data_path("strings/en.json"));
    ASSERT_FALSE(json.empty()) << data_path("strings/en.json");
    strings::Table t = strings::parse("strings/en.json", json, nullptr, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_GT(t.size(), 50u);
    // The counters keep the game's own words, with the number in a slot.
    EXPECT_EQ(t.at("hud.kills"), "Kills : {n}");
    EXPECT_EQ(strings::format("hud.zombies", {{"killed", "3"}, {"total", "15"}}), "Zombies : 3/15");
}

// Every id the code names is in the English table: a typo would show the bare id. An id is
// a literal of dotted lower-case words whose first word starts ids of the table ("hud.",
// "pad."), wherever it stands: in a lookup, an array of ids or a ternary.
TEST(Strings, EveryIdTheCodeNamesIsInTheTable) {
    std::vector<std::string> problems;
    const strings::Table t = strings::parse("en", read(data_path("strings/en.json")), nullptr, problems);
    std::set<std::string> prefixes;
    for (const auto& [id, text] : t) prefixes.insert(id.substr(0, id.find('.')));
    const std::regex id_like(R"re("([a-z]+)((?:\.[a-z0-9_]+)+)")re");
    const std::regex file_name(R"re(\.(json|png|wav|ogg|glb|gltf|ttf|txt|svg|sqlite|csv|md)$)re");
    int uses = 0;
    for (const char* dir : {"game", "content", "shell", "menus", "ads", "sdk", "app"}) {
        const fs::path root = fs::path(OVERRUN_SOURCE_ROOT) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string src = read(e.path());
            for (std::sregex_iterator m(src.begin(), src.end(), id_like), end; m != end; ++m) {
                const std::string id = (*m)[1].str() + (*m)[2].str();
                if (!prefixes.count((*m)[1].str()) || std::regex_search(id, file_name)) continue;
                ++uses;
                EXPECT_TRUE(t.count(id)) << e.path().string() << " names \"" << id << "\"";
            }
        }
    }
    EXPECT_GT(uses, 100);
}

TEST(Strings, BadEntriesAreNamedAndGoodOnesKept) {
    struct Case {
        const char* json;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"a.b": "x", "a.b": "y"})", "\"a.b\" appears 2 times"},
        {R"({"Menu.Play": "Play"})", "\"Menu.Play\" is not lower-case"},
        {R"({"menu.play": 3})", "\"menu.play\" is not a text"},
        {R"({"menu.play": ""})", "\"menu.play\" is empty"},
        {R"({"hud.kills": "Kills : {n"})", "unpaired"},
        {R"({"hud.kills": "Kills : n}"})", "unpaired"},
        {R"(["Play"])", "must be an object"},
        {"{\"menu.play\": \"\xff\"}", "not readable JSON"},  // not UTF-8
        {R"({"menu.play": "Play",)", "not readable JSON"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        strings::parse("strings/xx.json", c.json, nullptr, problems);
        EXPECT_TRUE(mentions(problems, c.problem)) << c.json << " -> " << (problems.empty() ? "(none)" : problems[0]);
        EXPECT_TRUE(mentions(problems, "strings/xx.json")) << "the file is named";
    }
    std::vector<std::string> problems;
    strings::Table t = strings::parse("x.json", R"({"ok.one": "Fine", "bad": ""})", nullptr, problems);
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t.at("ok.one"), "Fine");
}

TEST(Strings, ATranslationIsHeldToTheEnglishIdsAndSlots) {
    const strings::Table en = {{"hud.kills", "Kills : {n}"}, {"menu.play", "Play"}, {"menu.shop", "Shop"}};
    std::vector<std::string> problems;
    strings::Table ru = strings::parse("strings/ru.json",
                                       R"({"hud.kills": "Убийства : {count}", "menu.play": "Играть", "menu.plya": "x"})",
                                       &en, problems);
    EXPECT_TRUE(mentions(problems, "\"hud.kills\" has other slots")) << "a renamed slot would never be filled";
    EXPECT_TRUE(mentions(problems, "\"menu.plya\" is not an id of the English table"));
    EXPECT_TRUE(mentions(problems, "1 ids missing: \"menu.shop\""));
    EXPECT_EQ(ru.size(), 1u);
    EXPECT_EQ(ru.at("menu.play"), "Играть");
}

TEST(Strings, AMissingIdShowsItselfAndIsLoggedOnce) {
    strings::load("en");
    engine::log::Capture cap;
    EXPECT_EQ(tr("menu.no_such_text"), "menu.no_such_text");
    EXPECT_EQ(tr("menu.no_such_text"), "menu.no_such_text");
    EXPECT_EQ(cap.count("menu.no_such_text"), 1);
    EXPECT_EQ(tr("menu.play"), "Play");
}

TEST(Strings, AnotherLanguageLoadsWithoutACodeChangeAndFallsBackToEnglish) {
    const fs::path dir = fs::temp_directory_path() / ("overrun_strings_" + std::to_string(::getpid()));
    fs::create_directories(dir / "strings");
    fs::copy_file(data_path("strings/en.json"), dir / "strings/en.json", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "strings/ru.json")
        << R"({"menu.play": "Играть", "hud.kills": "Убийства : {n}", "names.gun.m9_pistol": "Пистолет M9"})";
    setenv("OVERRUN_DATA_DIR", dir.c_str(), 1);
    {
        engine::log::Capture cap;
        strings::load("ru");
        EXPECT_EQ(strings::language(), "ru");
        EXPECT_EQ(tr("menu.play"), "Играть");
        EXPECT_EQ(strings::format("hud.kills", {{"n", "7"}}), "Убийства : 7");
        EXPECT_EQ(tr("menu.shop"), "Shop") << "an id the translation lacks keeps its English text";
        EXPECT_EQ(cap.count("ids missing"), 1) << "one line for all the gaps";
        // Designer-table names: translated by their slug, else the table's own English.
        EXPECT_EQ(strings::name("gun", "M9 Pistol"), "Пистолет M9");
        EXPECT_EQ(strings::name("gun", "Revolver .44"), "Revolver .44");
        EXPECT_EQ(strings::name_id("gun", "Revolver .44"), "names.gun.revolver_44");
        EXPECT_FALSE(cap.contains("names.gun")) << "a name is no id of the English table, and none is missing";
    }
    {
        engine::log::Capture cap;
        strings::load("xx");
        EXPECT_EQ(strings::language(), "en");
        EXPECT_EQ(strings::name("gun", "M9 Pistol"), "M9 Pistol");
        EXPECT_TRUE(cap.contains("strings/xx.json")) << "the missing table is named";
        EXPECT_EQ(tr("menu.play"), "Play");
    }
    unsetenv("OVERRUN_DATA_DIR");
    strings::load("en");
}

namespace {
// The arguments of the call whose '(' is at `open`, split at top-level commas; `end` gets
// the offset after its ')'. Strings, char literals and nested brackets are skipped whole.
std::vector<std::string> call_args(const std::string& src, std::size_t open, std::size_t& end) {
    std::vector<std::string> args(1);
    int depth = 0;
    for (std::size_t i = open; i < src.size(); ++i) {
        const char c = src[i];
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < src.size() && src[j] != c) j += src[j] == '\\' ? 2 : 1;
            if (depth > 0) args.back() += src.substr(i, j - i + 1);
            i = j;
            continue;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        if (depth == 0) {
            end = i + 1;
            return args;
        }
        if (depth == 1 && c == ',')
            args.emplace_back();
        else if (!(depth == 1 && c == '('))
            args.back() += c;
    }
    end = src.size();
    return args;
}
// The words an expression writes on screen: string literals holding two letters in a row,
// once the ids handed to the table's lookups and the slot names of format() are taken out.
std::vector<std::string> words_in(std::string expr) {
    static const std::regex lookups(R"re((\btr|\bstrings::text|\bstrings::format|\bstrings::name|\btexts::get|\btexts::format)\s*\(\s*"[^"]*")re");
    static const std::regex slot_names(R"re(\{\s*"[a-z_]+"\s*,)re");
    expr = std::regex_replace(expr, lookups, "$1(");
    expr = std::regex_replace(expr, slot_names, "{");
    static const std::regex literal(R"re("((?:[^"\\]|\\.)*)")re"), word("[A-Za-z]{2}"),
        id(R"re([a-z0-9_]+(\.[a-z0-9_]+)+)re");
    std::vector<std::string> out;
    for (std::sregex_iterator m(expr.begin(), expr.end(), literal), e; m != e; ++m) {
        const std::string lit = (*m)[1].str();
        if (std::regex_search(lit, word) && !std::regex_match(lit, id)) out.push_back(lit);
    }
    return out;
}
}  // namespace

// Player-facing words belong in the table: a text written straight into a label, a kit
// text or button, or an sdk dialog's label would stay English in a translated build.
TEST(Strings, NoPlayerFacingWordsAreWrittenInTheCode) {
    // Where each setter takes its text: an assignment to a Text's `text`, or the argument
    // of the UI builders that holds the words.
    struct Setter {
        std::regex call;
        std::size_t arg;
    };
    const Setter setters[] = {
        {std::regex(R"re(\b(?:ui::)?(text|button)\s*\()re"), 5},  // content's kit
        {std::regex(R"re(\blabel\s*\()re"), 6},                    // the sdk's dialogs
    };
    const std::regex assign(R"re((->|\.)text\s*=(?!=))re");
    std::vector<std::string> found;
    for (const char* dir : {"game", "content", "shell", "menus", "ads", "sdk", "app"}) {
        const fs::path root = fs::path(OVERRUN_SOURCE_ROOT) / dir;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string src = read(e.path());
            auto note = [&](std::size_t at, const std::string& expr) {
                for (const std::string& w : words_in(expr)) {
                    const auto line = std::count(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
                    found.push_back(fs::relative(e.path(), OVERRUN_SOURCE_ROOT).string() + ":" + std::to_string(line) +
                                    ": \"" + w + "\"");
                }
            };
            for (std::sregex_iterator m(src.begin(), src.end(), assign), end; m != end; ++m) {
                const std::size_t from = static_cast<std::size_t>(m->position() + m->length());
                std::size_t stop = from;
                int depth = 0;
                // The assigned expression runs to the ';' outside brackets.
                for (; stop < src.size(); ++stop) {
                    const char c = src[stop];
                    if (c == '"') {
                        ++stop;
                        while (stop < src.size() && src[stop] != '"') stop += src[stop] == '\\' ? 2 : 1;
                        continue;
                    }
                    depth += (c == '(' || c == '{') - (c == ')' || c == '}');
                    if ((c == ';' && depth == 0) || depth < 0) break;
                }
                note(from, src.substr(from, stop - from));
            }
            for (const Setter& s : setters)
                for (std::sregex_iterator m(src.begin(), src.end(), s.call), end; m != end; ++m) {
                    std::size_t close = 0;
                    const std::size_t open = static_cast<std::size_t>(m->position() + m->length() - 1);
                    const auto args = call_args(src, open, close);
                    if (args.size() > s.arg) note(open, args[s.arg]);
                }
        }
    }
    std::string list;
    for (const auto& f : found) list += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found.size() << " texts outside the table:" << list;
}

// The scan itself: it must see words however they are written, and leave ids alone.
TEST(Strings, TheWordScanSeesWordsAndLeavesIdsAlone) {
    struct Case {
        const char* expr;
        std::size_t words;
    };
    const Case cases[] = {
        {R"( "Mission Complete")", 1},
        {R"( success ? "Mission Complete" : tr("hud.mission_failed"))", 1},
        {R"( "Ad in " + std::to_string(left))", 1},
        {R"( tr("menu.play"))", 0},
        {R"( tr(on ? "settings.on" : "settings.off"))", 0},
        {R"( strings::format("hud.kills", {{"n", std::to_string(k)}}))", 0},
        {R"( std::to_string(a) + "x" + std::to_string(b) + "%")", 0},
        {R"( buf)", 0},
        {R"( game::strings::name("gun", GunName))", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(words_in(c.expr).size(), c.words) << c.expr;
}
