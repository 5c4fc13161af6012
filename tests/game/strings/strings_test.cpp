// The player-facing string table: the shipped English table is clean, bad tables are
// reported entry by entry, a translation is held to the English ids and slots, and a
// missing id shows itself and is logged once.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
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

// Every id the code looks up is in the English table: a typo would show the bare id.
TEST(Strings, EveryIdTheCodeNamesIsInTheTable) {
    std::vector<std::string> problems;
    const strings::Table t = strings::parse("en", read(data_path("strings/en.json")), nullptr, problems);
    const std::regex use(R"re((?:\btr|strings::format|strings::text)\("([a-z0-9_.]+)")re");
    int uses = 0;
    for (const char* dir : {"game", "content", "shell", "menus", "app"}) {
        const fs::path root = fs::path(OVERRUN_SOURCE_ROOT) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string src = read(e.path());
            for (std::sregex_iterator m(src.begin(), src.end(), use), end; m != end; ++m) {
                ++uses;
                EXPECT_TRUE(t.count((*m)[1].str())) << e.path().string() << " names \"" << (*m)[1].str() << "\"";
            }
        }
    }
    EXPECT_GT(uses, 0);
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
    std::ofstream(dir / "strings/ru.json") << R"({"menu.play": "Играть", "hud.kills": "Убийства : {n}"})";
    setenv("OVERRUN_DATA_DIR", dir.c_str(), 1);
    {
        engine::log::Capture cap;
        strings::load("ru");
        EXPECT_EQ(strings::language(), "ru");
        EXPECT_EQ(tr("menu.play"), "Играть");
        EXPECT_EQ(strings::format("hud.kills", {{"n", "7"}}), "Убийства : 7");
        EXPECT_EQ(tr("menu.shop"), "Shop") << "an id the translation lacks keeps its English text";
        EXPECT_EQ(cap.count("ids missing"), 1) << "one line for all the gaps";
    }
    {
        engine::log::Capture cap;
        strings::load("xx");
        EXPECT_EQ(strings::language(), "en");
        EXPECT_TRUE(cap.contains("strings/xx.json")) << "the missing table is named";
        EXPECT_EQ(tr("menu.play"), "Play");
    }
    unsetenv("OVERRUN_DATA_DIR");
    strings::load("en");
}
