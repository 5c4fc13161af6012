// The gun table: the shipped data loads a slot per gun of the roster, and a bad entry is refused
// with a message naming the file, the entry and the field.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/player/gun_table.h"
#include "game/common/data_path.h"
#include "game/common/gun_roster.h"
#include "game/common/table_reader.h"

namespace {

TEST(GunTable, ShippedTableHasTheRoster) {
    const content::GunTable t = content::load_gun_table(game::data_path("guns.json"));
    ASSERT_EQ(t.guns.size(), game::gun_roster().guns.size());
    ASSERT_GE(t.guns.size(), 14u);
    int shotguns = 0, snipers = 0;
    for (const auto& g : t.guns) {
        // A gun that fires several projectiles per shot counts as a shotgun; the kind test keeps
        // other weapons out. Both sums add bools, so a match counts 1.
        shotguns += g.kind == content::GunKind::Gun && g.projectiles > 1;
        snipers += g.sniper;
    }
    EXPECT_GE(shotguns, 1);
    EXPECT_GE(snipers, 1);
    EXPECT_EQ(t.slot(11).kind, content::GunKind::Knife);
    EXPECT_EQ(t.slot(12).kind, content::GunKind::Crossbow);
    EXPECT_EQ(t.slot(13).kind, content::GunKind::Launcher);
}

TEST(GunTable, BadEntriesNameFileEntryAndField) {
    nlohmann::json doc;
    std::ifstream(game::data_path("guns.json")) >> doc;
    struct Case {
        const char* field;
        nlohmann::json value;  // null: remove the field
        // The field name is looked for with its quotes, so a message that merely uses the word
        // slot doesn't pass.
        const char* says;
    } cases[] = {{"damage", -5, "\"damage\""},
                 {"kind", "laser", "\"kind\""},
                 {"magazine", nullptr, "\"magazine\""},
                 {"slot", 7, "\"slot\""},
                 {"spreadNormal", "wide", "\"spreadNormal\""}};
    // The copy needs the shipped file's name because the message is checked for it, and it sits in
    // the temp directory so the real table isn't overwritten.
    const auto path = std::filesystem::temp_directory_path() / "guns.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Starting from the good table each time leaves one spoilt field, so the refusal can't
        // come from an earlier case.
        nlohmann::json bad = doc;
        if (c.value.is_null())
            bad["guns"][2].erase(c.field);
        else
            bad["guns"][2][c.field] = c.value;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded.
        std::ofstream(path) << bad.dump();
        // Only DataError is caught; another exception type leaves the test body and fails it.
        try {
            content::load_gun_table(path);
            ADD_FAILURE() << "accepted";
        } catch (const game::DataError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("guns.json"), std::string::npos) << m;
            EXPECT_NE(m.find("guns[2]"), std::string::npos) << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
        }
    }
    nlohmann::json extra = doc;
    extra["guns"][4]["dammage"] = 3;
    std::ofstream(path) << extra.dump();
    EXPECT_THROW(content::load_gun_table(path), game::DataError) << "a misspelt field is refused";
    std::filesystem::remove(path);
}

}  // namespace
