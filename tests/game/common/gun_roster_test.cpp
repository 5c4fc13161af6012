// The one gun table: every gun the shop names is in it, the offers and their labels come
// from it, a gun added to the table alone joins the offers, and bad menu sections are
// refused naming the file, the entry and the field.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "game/common/data_path.h"
#include "game/common/gun_roster.h"
#include "game/common/shop_grants.h"
#include "game/common/table_reader.h"

namespace {

using ::testing::HasSubstr;

// Parses the shipped table afresh on each call, so a test may alter its copy without touching the
// file or the next case. If the file cannot be opened, the parser throws on the empty input and
// the test fails there.
nlohmann::json shipped_guns() {
    nlohmann::json doc;
    std::ifstream(game::data_path("guns.json")) >> doc;
    return doc;
}

// Gives each test a folder of its own, named by process id so that test processes running side by
// side do not write over one another's guns.json.
class GunRosterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("overrun-roster-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Each call overwrites the same file, so only the last document written is on disk. The name
    // stays guns.json because the refusal messages are checked for it. The unnamed stream closes
    // at the end of its statement, so the text is complete before the path is returned.
    std::filesystem::path write(const nlohmann::json& doc) {
        const auto f = dir / "guns.json";
        std::ofstream(f) << doc.dump();
        return f;
    }
    std::filesystem::path dir;
};

// The result refers into rows, so rows must outlive it. A missing operation throws, which fails
// the calling test by name instead of handing back something empty.
const game::ShopProduct& product(const std::vector<game::ShopProduct>& rows, const std::string& op) {
    for (const auto& p : rows)
        if (p.operation == op) return p;
    throw std::runtime_error("no product " + op);
}

TEST(GunRoster, EveryGunTheShopNamesIsInTheTable) {
    const game::GunRoster& roster = game::gun_roster();
    std::set<int> tutorial, everything;
    for (const auto& g : roster.guns)
        if (g.tutorial) tutorial.insert(g.slot);
    for (const game::ShopProduct& p : game::shop_products()) {
        SCOPED_TRACE(p.operation);
        EXPECT_EQ(p.label.find('{'), std::string::npos) << p.label;
        for (int gun : p.guns) EXPECT_TRUE(roster.has(gun)) << gun;
    }
    // The two gun packs list exactly their guns, by the names the table gives.
    for (const char* op : {"OfferBTN2", "OfferBTN3"}) {
        const game::ShopProduct& p = product(game::shop_products(), op);
        std::string listed;
        // The comma goes before each name but the first, so names A and B give "A, B" and the
        // label must end in ": A, B". The gun number is used as an index here, which needs each
        // gun to sit at the position of its slot.
        for (int gun : p.guns) listed += (listed.empty() ? "" : ", ") + roster.guns[gun].shopName;
        EXPECT_FALSE(p.guns.empty()) << op;
        EXPECT_THAT(p.label, ::testing::EndsWith(": " + listed));
    }
    // "Everything" is every gun past the ones the tutorial hands over: together, the roster.
    for (int gun : product(game::shop_products(), "OfferBTN4").guns) everything.insert(gun);
    EXPECT_FALSE(tutorial.empty());
    for (int gun : tutorial) EXPECT_EQ(everything.count(gun), 0u) << gun;
    // No gun is in both sets, as just checked, so when their sizes add up to the roster's size no
    // gun is left out. Being sets, they count a gun listed twice only once.
    EXPECT_EQ(tutorial.size() + everything.size(), roster.guns.size());
}

TEST_F(GunRosterFiles, AGunAddedToTheTableAloneJoinsTheOffers) {
    nlohmann::json doc = shipped_guns();
    // Starting from a complete entry keeps all other fields valid, so only what must differ is
    // changed: the slot, the names and the packs. A name kept from the copy would be refused as
    // taken.
    nlohmann::json extra = doc["guns"][3];
    // Slots count from 0, so the present number of guns is the next free slot, and the roster must
    // then hold slot + 1 guns.
    const int slot = static_cast<int>(doc["guns"].size());
    extra["slot"] = slot;
    extra["name"] = "Fixture Carbine";
    extra["menu"]["shopName"] = "Carbine";
    extra["menu"]["packs"] = {"OfferBTN2"};
    doc["guns"].push_back(extra);

    const game::GunRoster roster = game::load_gun_roster(write(doc));
    ASSERT_EQ(roster.size(), slot + 1);
    const auto rows = game::load_shop_products(game::data_path("shop.json"), roster);
    // The new entry names only OfferBTN2 in its packs, so its place in OfferBTN4 has to come from
    // the loader's own rule and not from the table's list.
    EXPECT_THAT(product(rows, "OfferBTN4").guns, ::testing::Contains(slot));
    EXPECT_THAT(product(rows, "OfferBTN2").guns, ::testing::Contains(slot));
    EXPECT_THAT(product(rows, "OfferBTN2").label, ::testing::EndsWith(", Carbine"));
    EXPECT_THAT(product(rows, "OfferBTN3").guns, ::testing::Not(::testing::Contains(slot)));
}

TEST_F(GunRosterFiles, BadMenuSectionsNameFileEntryAndField) {
    struct Case {
        const char* name;
        // A lambda that captures nothing converts to this plain function pointer. Each one
        // receives the guns array and puts exactly one fault into it.
        void (*spoil)(nlohmann::json& guns);
        const char* says;
    } cases[] = {
        {"no menu", [](nlohmann::json& g) { g[2].erase("menu"); }, "guns[2] \"MP5\": field \"menu\""},
        {"a misspelt menu field", [](nlohmann::json& g) { g[2]["menu"]["Prise"] = 3; }, "field \"Prise\""},
        {"a rating above 10", [](nlohmann::json& g) { g[5]["menu"]["Damage"] = 11; }, "field \"Damage\""},
        {"a paid default paint", [](nlohmann::json& g) { g[1]["menu"]["Paints"][0]["ItemPrice"] = 5; },
         "field \"ItemPrice\""},
        {"a name taken twice", [](nlohmann::json& g) { g[4]["name"] = g[3]["name"]; }, "is taken by guns[3]"},
        {"gun 0 not owned", [](nlohmann::json& g) { g[0]["menu"]["IS_GUN_Purchased"] = false; },
         "gun 0 is always owned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, or the faults of earlier cases would pile up and an earlier
        // one might be reported instead.
        nlohmann::json doc = shipped_guns();
        c.spoil(doc["guns"]);
        try {
            game::load_gun_roster(write(doc));
            // Reached only when the load did not throw. It records a failure without throwing, so
            // the handler below is not entered by it.
            ADD_FAILURE() << "accepted";
        } catch (const game::DataError& e) {
            EXPECT_THAT(e.what(), HasSubstr("guns.json"));
            EXPECT_THAT(e.what(), HasSubstr(c.says));
        }
    }
    // A gun naming an offer the shop does not sell would silently never be unlocked.
    nlohmann::json doc = shipped_guns();
    doc["guns"][6]["menu"]["packs"] = {"OfferBTN9"};
    try {
        // Both loads stand in the same try block, and either could throw a DataError. The text
        // checked below belongs to the shop's refusal, so a roster refused earlier would fail the
        // test.
        game::load_shop_products(game::data_path("shop.json"), game::load_gun_roster(write(doc)));
        ADD_FAILURE() << "accepted";
    } catch (const game::DataError& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"OfferBTN9\", which the shop does not sell"));
    }
}

}  // namespace
