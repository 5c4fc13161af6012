// Gun upgrades: a level costs the table's price for that level, is bought only with the
// cash for it and only up to the last level, and gives the stats the mission gun uses.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/prefs.h"
#include "game/common/gun_upgrades.h"
#include "game/common/profile_keys.h"
#include "game/common/table_reader.h"

namespace {

namespace up = game::upgrades;
namespace profile = game::profile;

// Runs each test on an empty profile held in memory. Prefs gets only a raw pointer to the store,
// so TearDown takes it out again before the fixture's member destroys the store.
class Upgrades : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = engine::PreferenceStore::in_memory();
        engine::Prefs::install(store_.get());
    }
    void TearDown() override { engine::Prefs::install(nullptr); }
    std::unique_ptr<engine::PreferenceStore> store_;
};

TEST_F(Upgrades, LevelsAreBoughtInOrderAtRisingPricesUntilComplete) {
    const auto& prices = up::upgrade_table().row(up::Stat::Damage).prices;
    int total = 0;
    for (int p : prices) total += p;
    // The sum of all the prices and 7 more: whatever single price were charged wrongly, the 7 left
    // at the end would not come out.
    profile::set_int(profile::kPlayerCash, total + 7);
    for (int l = 0; l < up::kMaxLevel; ++l) {
        EXPECT_EQ(up::next_price(3, up::Stat::Damage), prices[static_cast<std::size_t>(l)]);
        // The last argument is the level the buyer believes the gun has. It must equal the stored
        // level, which is why it follows the loop from 0 upwards.
        EXPECT_EQ(up::buy_level(3, up::Stat::Damage, l), up::Buy::Bought);
        EXPECT_EQ(up::level(3, up::Stat::Damage), l + 1);
    }
    // Pins the stored form of the key, the gun's number followed by the stat's level name, and the
    // last level as 5.
    EXPECT_EQ(profile::get_int("3DamageLevel"), 5);
    EXPECT_EQ(profile::get_int(profile::kPlayerCash), 7);
    // With only 7 in cash the answer must still be Complete and not NotEnoughCash. A next price of
    // 0 stands for nothing left to buy, not for a free level.
    EXPECT_EQ(up::buy_level(3, up::Stat::Damage, 5), up::Buy::Complete);
    EXPECT_EQ(up::next_price(3, up::Stat::Damage), 0);
    EXPECT_EQ(profile::get_int(profile::kPlayerCash), 7);
    // Other guns and stats keep their own levels.
    EXPECT_EQ(up::level(3, up::Stat::MagCap), 0);
    EXPECT_EQ(up::level(4, up::Stat::Damage), 0);
}

TEST_F(Upgrades, WhatCannotBeBoughtChangesNothing) {
    const int price = up::upgrade_table().row(up::Stat::MagCap).prices[0];
    profile::set_int(profile::kPlayerCash, price - 1);
    EXPECT_EQ(up::buy_level(2, up::Stat::MagCap, 0), up::Buy::NotEnoughCash);
    // The refusal must not even write a level of 0, so the key stays absent.
    EXPECT_FALSE(engine::Prefs::has_key("2MagCapLevel"));
    EXPECT_EQ(profile::get_int(profile::kPlayerCash), price - 1);
    // A question answered after the level changed elsewhere (a restore) buys nothing.
    profile::set_int(profile::kPlayerCash, 100000);
    profile::set_int("2MagCapLevel", 2);
    // The buyer saw level 1 but the profile now holds 2, so the price agreed to is no longer the
    // price of the next level.
    EXPECT_EQ(up::buy_level(2, up::Stat::MagCap, 1), up::Buy::NotKept);
    EXPECT_EQ(profile::get_int(profile::kPlayerCash), 100000);
    // A stored level out of range reads as the nearest one.
    profile::set_int("2MagCapLevel", 99);
    EXPECT_EQ(up::level(2, up::Stat::MagCap), up::kMaxLevel);
    // The stored 99 reads as 5, which matches the 5 passed in, so the purchase is judged Complete
    // and not NotKept.
    EXPECT_EQ(up::buy_level(2, up::Stat::MagCap, 5), up::Buy::Complete);
    profile::set_int("2MagCapLevel", -3);
    EXPECT_EQ(up::level(2, up::Stat::MagCap), 0);
}

TEST_F(Upgrades, LevelsRaiseTheStats) {
    // 30 at level 5 gives 45, a tenth more per level, and 15 at level 1 rounds 16.5 up to 17.
    // Small magazines gain at least one round per level: 1 at level 5 gives 6, and 5 at level 3
    // gives 8. A base of 0 stays 0.
    struct Case {
        int base, level, magazine;
    } mags[] = {{15, 0, 15}, {15, 1, 17}, {30, 5, 45}, {1, 1, 2}, {1, 5, 6}, {5, 3, 8}, {0, 5, 0}};
    for (const Case& c : mags) EXPECT_EQ(up::magazine(c.base, c.level), c.magazine) << c.base << " at " << c.level;
    // The gain is added, not compounded: 45 at level 2 is 45 times 1.2, or 54, where a tenth on
    // top of a tenth would give 54.45.
    EXPECT_FLOAT_EQ(up::damage(45.0f, 2), 54.0f);
    EXPECT_FLOAT_EQ(up::damage(45.0f, 0), 45.0f);
    EXPECT_LT(up::fire_clip(0.22f, 1), 0.22f);
    EXPECT_LT(up::fire_clip(0.22f, 5), up::fire_clip(0.22f, 4));
    EXPECT_GT(up::shown_rating(6, up::Stat::MagCap, 1), 6.0f);
}

TEST(UpgradeTable, BadTablesNameTheField) {
    const auto file = std::filesystem::temp_directory_path() / "overrun-upgrades-test.json";
    // Rewrites the whole table with only the MagCap prices changed. The other two rows stay valid,
    // so a refusal can come only from the list passed in.
    auto with = [&](const std::string& prices) {
        std::ofstream(file) << R"({"stats": [{"Stat": "MagCap", "PerLevel": 0.1, "Prices": )" << prices
                            << R"(}, {"Stat": "Damage", "PerLevel": 0.1, "Prices": [1, 2, 3, 4, 5]},
                                {"Stat": "FireRate", "PerLevel": 0.1, "Prices": [1, 2, 3, 4, 5]}]})";
    };
    // The sound list must load first, or the refusals below could be due to the rest of the table.
    with("[1, 2, 3, 4, 5]");
    EXPECT_NO_THROW(up::load_upgrade_table(file));
    // In turn: one price too few, falling prices, two equal prices, a price of 0, and a fraction.
    // A valid row has exactly five whole prices, above zero and strictly rising.
    for (const char* bad : {"[1, 2, 3, 4]", "[5, 4, 3, 2, 1]", "[1, 2, 2, 4, 5]", "[0, 2, 3, 4, 5]", "[1.5, 2, 3, 4, 5]"}) {
        with(bad);
        try {
            up::load_upgrade_table(file);
            ADD_FAILURE() << bad << " was taken";
        } catch (const game::DataError& e) {
            EXPECT_NE(std::string(e.what()).find("Prices"), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
