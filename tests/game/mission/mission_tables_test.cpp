/*
 * Checks the loader of missions.json against the shipped table and against copies spoiled by one
 * edit each. A test parses the shipped file, edits the JSON, writes it to a temporary folder and
 * loads it from there; load_error turns the result into text, which is searched for the path,
 * entry, field and problem. Since a copy starts out as the shipped table, the shipped table has to
 * load without error for these cases to mean anything. The wording of the messages is part of what
 * is checked, so changing it in the loader means changing it here.
 */
#include "game/mission/mission_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "game/common/data_path.h"
#include "game/common/table_reader.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Parsed afresh on each call, so a caller can edit the result freely. It goes through data_path
// and therefore follows OVERRUN_DATA_DIR when that is set.
json shipped() {
    std::ifstream in(game::data_path("missions.json"));
    return json::parse(in);
}

// All tables share one folder, and writing a name again replaces the earlier file, so load a table
// before writing the next.
fs::path write_table(const std::string& text, const std::string& name = "missions.json") {
    fs::path dir = fs::path(::testing::TempDir()) / "overrun_mission_tables";
    fs::create_directories(dir);
    fs::path p = dir / name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(p) << text;
    return p;
}

// Returns the message of a DataError, or an empty string when the table loads. Another type of
// exception is not caught here and fails the test, so the loader has to turn parser errors into
// DataError.
std::string load_error(const fs::path& p) {
    try {
        game::load_mission_tables(p);
    } catch (const game::DataError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(MissionTables, ShippedTableTellsTheWholeRun) {
    game::MissionTables t = game::load_mission_tables();
    ASSERT_EQ(t.catalogue.size(), 10u);
    ASSERT_EQ(t.setups.size(), 10u);
    for (int m = 0; m < 10; ++m) {
        SCOPED_TRACE(m);
        const auto& e = t.catalogue[static_cast<std::size_t>(m)];
        // Missions 0 to 4 play in scene 2 and missions 5 to 9 in scene 3.
        EXPECT_EQ(e.ConnectedSceneBuildID, m < 5 ? 2 : 3);
        EXPECT_FALSE(e.MissionDescription.empty());
        // The name is stored in both lists, which are matched by position, so a shifted entry
        // shows up here.
        EXPECT_EQ(t.setups[static_cast<std::size_t>(m)].record.MissionName, e.MissionName);
        // Cash must rise with each mission, while gold may stay level. Mission 0 has nothing
        // before it to compare with.
        if (m > 0) {
            EXPECT_GT(e.RewardCash, t.catalogue[static_cast<std::size_t>(m - 1)].RewardCash);
            EXPECT_GE(e.RewardGold, t.catalogue[static_cast<std::size_t>(m - 1)].RewardGold);
        }
    }
    // The boss fights close the two scenes: mission 4 is the last in scene 2 and mission 9 the
    // last in scene 3.
    EXPECT_TRUE(t.setups[4].record.BossFight);
    EXPECT_TRUE(t.setups[9].record.BossFight);
    EXPECT_FALSE(t.setups[0].record.BossFight);
}

TEST(MissionTables, DataPathPrefersTheEnvironmentFolder) {
    fs::path p = write_table(shipped().dump(), "missions.json");
    ::setenv("OVERRUN_DATA_DIR", p.parent_path().c_str(), 1);
    EXPECT_EQ(game::data_path("missions.json"), p);
    ::unsetenv("OVERRUN_DATA_DIR");
    // The variable belongs to the whole process, so it is cleared first. Left set, it would send
    // shipped() in later tests to the temporary folder.
    EXPECT_NE(game::data_path("missions.json"), p);
    EXPECT_TRUE(fs::exists(game::data_path("missions.json")));
}

TEST(MissionTables, BadEntryNamesFileEntryAndField) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* entry;
        const char* field;
        const char* problem;
    };
    // The last rows test values that change when converted. 1e300 would become infinity as a
    // float, so the range has to be checked on the double for the message to show 1e+300.
    // 18446744073709551615 is the largest unsigned 64-bit number; read as signed it would turn
    // into -1, a number the file does not contain.
    const Case cases[] = {
        {"missing field", [](json& j) { j["setups"][3].erase("DogHealth"); }, "setups[3]", "\"DogHealth\"",
         "missing"},
        {"wrong type", [](json& j) { j["catalogue"][2]["RewardCash"] = "lots"; }, "catalogue[2]",
         "\"RewardCash\"", "whole number"},
        {"fraction for a count", [](json& j) { j["setups"][1]["NumberOfBats"] = 1.5; }, "setups[1]",
         "\"NumberOfBats\"", "whole number"},
        {"negative count", [](json& j) { j["setups"][6]["NumberOfMechZombies"] = -2; }, "setups[6]",
         "\"NumberOfMechZombies\"", "outside"},
        {"negative delay", [](json& j) { j["setups"][0]["ZombieSpawnDely"] = -1.0; }, "setups[0]",
         "\"ZombieSpawnDely\"", "outside"},
        {"zombies without health",
         [](json& j) {
             // Zero health is an error only together with a count above 0, so both are set and the
             // case does not depend on the shipped numbers.
             j["setups"][5]["NumberOfDogs"] = 2;
             j["setups"][5]["DogHealth"] = 0;
         },
         "setups[5]", "\"DogHealth\"", "above 0"},
        {"misspelt field", [](json& j) { j["setups"][2]["ZombieSpawnDelay"] = 1.0; }, "setups[2]",
         "\"ZombieSpawnDelay\"", "unknown"},
        {"turn limits crossed", [](json& j) { j["setups"][8]["MinTwist"] = 100; }, "setups[8]",
         "\"MinTwist\"", "above MaxTwist"},
        {"bad focus point",
         [](json& j) {
             // Two numbers where a point needs three. The message's "item 1" is the index within
             // TwistPoints.
             j["setups"][4]["TwistPoints"][1] = json::array({1, 2});
         },
         "setups[4]", "\"TwistPoints\"", "item 1"},
        {"menu scene as mission scene", [](json& j) { j["catalogue"][7]["ConnectedSceneBuildID"] = 1; },
         "catalogue[7]", "\"ConnectedSceneBuildID\"", "outside"},
        {"entries out of order", [](json& j) { j["setups"][3]["MissionNumber"] = 4; }, "setups[3]",
         "\"MissionNumber\"", "at position 3"},
        {"boss without health", [](json& j) { j["setups"][9]["BossHealth"] = 0; }, "setups[9]",
         "\"BossHealth\"", "boss fight"},
        {"missing mission", [](json& j) { j["catalogue"].erase(9); }, "top level", "\"catalogue\"",
         "has 9 entries"},
        {"entry not an object", [](json& j) { j["setups"][2] = 7; }, "setups[2]", "", "expected an object"},
        // Finite as a double, infinite as the float the game keeps.
        {"delay past float", [](json& j) { j["setups"][0]["StartSpwaneDelay"] = 1e300; }, "setups[0]",
         "\"StartSpwaneDelay\"", "1e+300 is outside 0 .. 3600"},
        {"focus point past float", [](json& j) { j["setups"][4]["TwistPoints"][0] = json::array({1e300, 0, 0}); },
         "setups[4]", "\"TwistPoints\"", "item 0: x: 1e+300 is outside -360 .. 360"},
        {"player outside the levels", [](json& j) { j["setups"][2]["PlayerPosition"] = json::array({5000, 1, 0}); },
         "setups[2]", "\"PlayerPosition\"", "x: 5000 is outside -1000 .. 1000"},
        {"count past 64 bits reported as written",
         [](json& j) { j["setups"][1]["NumberOfBats"] = 18446744073709551615ull; }, "setups[1]", "\"NumberOfBats\"",
         "18446744073709551615 is outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json j = shipped();
        c.edit(j);
        fs::path p = write_table(j.dump(2));
        std::string err = load_error(p);
        // An empty text means the table was accepted. Stopping here avoids four more failures that
        // would have no message to show.
        ASSERT_FALSE(err.empty());
        EXPECT_NE(err.find(p.string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.entry), std::string::npos) << err;
        EXPECT_NE(err.find(c.field), std::string::npos) << err;
        EXPECT_NE(err.find(c.problem), std::string::npos) << err;
    }
}

TEST(MissionTables, NamedEntryAfterItsNameIsRead) {
    json j = shipped();
    // Spoils a field but leaves MissionName intact, so the message can give the name in quotes
    // after setups[3], which is easier to find in the file than a position.
    j["setups"][3]["NumberOfDogs"] = "two";
    std::string err = load_error(write_table(j.dump()));
    EXPECT_NE(err.find("setups[3] \"" + j["setups"][3]["MissionName"].get<std::string>() + "\""),
              std::string::npos)
        << err;
}

TEST(MissionTables, MissingOrBrokenFileIsNamed) {
    // This folder is not created by write_table, so opening the file fails before any parsing.
    fs::path none = fs::path(::testing::TempDir()) / "no_such_dir" / "missions.json";
    EXPECT_NE(load_error(none).find(none.string() + ": cannot be opened"), std::string::npos);
    fs::path broken = write_table("{ \"catalogue\": [ }", "broken.json");
    EXPECT_NE(load_error(broken).find(broken.string() + ": not valid JSON"), std::string::npos);
    // Found by the table fuzzer: a number past a double was an uncaught exception at start.
    fs::path huge = write_table("{ \"catalogue\": [1e400] }", "huge.json");
    // 1e400 is past the largest double, about 1.8e308. The JSON library reports that with a
    // different exception type than a syntax error, yet the loader must give the same "not valid
    // JSON" message for both.
    EXPECT_NE(load_error(huge).find(huge.string() + ": not valid JSON"), std::string::npos) << load_error(huge);
}
