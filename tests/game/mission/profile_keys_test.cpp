/*
 * Checks the player's saved values: how their keys are spelled, what the menu and mission starts
 * write, and how spending, adding and unlocking change them. The fixture installs a fresh
 * in-memory store as the engine's preferences before each of its tests, so the profile functions
 * and the assertions work on the same data without touching real saves. The assertions spell the
 * stored keys out as literals, so a change of spelling, which would orphan values already saved,
 * fails here.
 */
#include "game/common/profile_keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/platform/prefs.h"

namespace p = game::profile;

namespace {

class ProfileTest : public ::testing::Test {
  protected:
    // Prefs gets a raw pointer while the fixture keeps ownership, so TearDown has to uninstall it
    // before the member is destroyed.
    void SetUp() override { engine::Prefs::install(store.get()); }
    void TearDown() override { engine::Prefs::install(nullptr); }
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
};

}  // namespace

TEST(ProfileKeys, ComposedKeysAreConcatenations) {
    EXPECT_EQ(p::gun_unlocked_key(0), "0IsGunUnlocked");
    EXPECT_EQ(p::gun_unlocked_key(13), "13IsGunUnlocked");
    EXPECT_EQ(p::gun_paint_key("AK 47"), "AK 47Paints");
    EXPECT_EQ(p::gun_paint_unlocked_key("M4", 2), "M4Paints2Isunlocked");
    EXPECT_EQ(p::gun_paint_unlocked_key("M4", 10), "M4Paints10Isunlocked");
}

TEST_F(ProfileTest, FreshMenuStartWritesStartingValuesAndUnlocksGunZero) {
    p::menu_first_run_setup();
    // A default of -9 tells a key that was never written from one that holds 0.
    EXPECT_EQ(store->get_int("Mission_ID_", -9), 0);
    EXPECT_EQ(store->get_int("Player_Cash", -9), 500);
    EXPECT_EQ(store->get_int("Player_Gold", -9), 0);
    EXPECT_EQ(store->get_int("Player_Gernades", -9), 10);
    EXPECT_EQ(store->get_int("Player_Heals", -9), 5);
    EXPECT_EQ(store->get_int("0IsGunUnlocked", -9), 1);
}

TEST_F(ProfileTest, MenuStartReplacesOnlyNegativeValues) {
    store->set_int("Mission_ID_", 3);
    store->set_int("Player_Cash", -20);
    store->set_int("Player_Gold", 0);  // 0 is a real balance, not a missing one
    store->set_int("Player_Gernades", 2);
    // Gun zero is the exception to the negative-only rule: a stored 0 is still turned into 1.
    store->set_int("0IsGunUnlocked", 0);
    p::menu_first_run_setup();
    EXPECT_EQ(store->get_int("Mission_ID_"), 3);
    EXPECT_EQ(store->get_int("Player_Cash"), 500);
    EXPECT_EQ(store->get_int("Player_Gold", -9), 0);
    EXPECT_EQ(store->get_int("Player_Gernades"), 2);
    EXPECT_EQ(store->get_int("Player_Heals"), 5);
    EXPECT_EQ(store->get_int("0IsGunUnlocked"), 1);
}

TEST_F(ProfileTest, MissionStartWritesMissionZeroOnlyWhenMissingOrNegative) {
    // The store is empty here, so a returned 0 could be a mere default; has_key shows that it was
    // written.
    EXPECT_EQ(p::mission_first_run_setup(), 0);
    EXPECT_TRUE(store->has_key("Mission_ID_"));
    store->set_int("Mission_ID_", -4);
    EXPECT_EQ(p::mission_first_run_setup(), 0);
    EXPECT_EQ(store->get_int("Mission_ID_", -9), 0);
    store->set_int("Mission_ID_", 7);
    EXPECT_EQ(p::mission_first_run_setup(), 7);
    EXPECT_FALSE(store->has_key("Player_Cash"));  // the mission start touches nothing else
}

TEST_F(ProfileTest, TutorialEntryAndEndConsumables) {
    store->set_int("Player_Gernades", 7);
    // Both functions set fixed amounts instead of adding: 7 becomes 5, then 10.
    p::set_tutorial_entry_consumables();
    EXPECT_EQ(store->get_int("Player_Gernades"), 5);
    EXPECT_EQ(store->get_int("Player_Heals"), 1);
    p::reset_consumables_after_tutorial();
    EXPECT_EQ(store->get_int("Player_Gernades"), 10);
    EXPECT_EQ(store->get_int("Player_Heals"), 5);
}

TEST_F(ProfileTest, SpendingNeverGoesBelowZero) {
    store->set_int("Player_Cash", 300);
    EXPECT_FALSE(p::try_spend_cash(301));
    EXPECT_EQ(store->get_int("Player_Cash"), 300);
    EXPECT_FALSE(p::try_spend_cash(-50));  // a negative price would be a gift
    EXPECT_EQ(store->get_int("Player_Cash"), 300);
    EXPECT_TRUE(p::try_spend_cash(300));
    EXPECT_EQ(store->get_int("Player_Cash", -1), 0);

    EXPECT_FALSE(p::try_spend_gold(1));  // absent gold reads 0
    EXPECT_FALSE(store->has_key("Player_Gold"));

    store->set_int("Player_Gernades", 1);
    EXPECT_TRUE(p::try_take_gernade());
    EXPECT_FALSE(p::try_take_gernade());
    EXPECT_EQ(store->get_int("Player_Gernades", -1), 0);
    EXPECT_FALSE(p::try_take_heal());
}

TEST_F(ProfileTest, AddingIsRepeatableAndSaturates) {
    store->set_int("Player_Cash", 5);
    EXPECT_EQ(p::add_amount(p::kPlayerCash, 110000), 110005);
    EXPECT_EQ(p::add_amount(p::kPlayerCash, 110000), 220005);
    // A negative amount is ignored and the balance returned unchanged, so adding can't be used to
    // spend.
    EXPECT_EQ(p::add_amount(p::kPlayerCash, -1000), 220005);
    // With only 10 left below the limit, adding 2200 would overflow a signed int, so the sum stops
    // at INT_MAX.
    store->set_int("Player_Gold", INT_MAX - 10);
    EXPECT_EQ(p::add_amount(p::kPlayerGold, 2200), INT_MAX);
}

TEST_F(ProfileTest, GunUnlockIsExactlyOne) {
    EXPECT_FALSE(p::is_gun_unlocked(4));
    // Unlocked means exactly 1; another non-zero value such as 2 still counts as locked.
    store->set_int("4IsGunUnlocked", 2);
    EXPECT_FALSE(p::is_gun_unlocked(4));
    p::unlock_gun(4);
    EXPECT_TRUE(p::is_gun_unlocked(4));
}
