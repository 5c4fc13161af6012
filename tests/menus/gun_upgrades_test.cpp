// The gun screen's upgrade panel on the shipped menu scene: it follows the gun on display,
// closes with the screen, the paint panel or a locked gun, and the bars follow a bought level.

#include <string>

#include "game/common/gun_upgrades.h"
#include "menu_fixture.h"

namespace profile = game::profile;
namespace up = game::upgrades;

class UpgradePanel : public MenuFixture {
  protected:
    void open_upgrades(int cash) {
        profile::set_int(profile::kMissionId, 3);
        profile::set_int(profile::kPlayerCash, cash);
        open_menu();
        ASSERT_TRUE(tap("WeaponBTN", 2));
        ASSERT_TRUE(tap("UpgradeBTN"));
        ASSERT_TRUE(active("UpgradePanal"));
    }
    void buy(const std::string& row) {
        ASSERT_TRUE(tap(row));
        ASSERT_TRUE(active("BuyPanal"));
        ASSERT_TRUE(tap("YesBTN"));
    }
    float fill(const std::string& bar) { return part<engine::Image>(bar)->fill_amount(); }
};

TEST_F(UpgradePanel, FollowsTheGunOnDisplayAndClosesWithWhatHidesIt) {
    profile::unlock_gun(2);
    profile::unlock_gun(11);
    profile::set_int("2DamageLevel", 3);
    open_upgrades(500);
    EXPECT_EQ(text_of("UpgradeTitle"), "Upgrade M9 Pistol");
    EXPECT_EQ(text_of("UpgradeDamageLevel"), "Level 0/5");
    // Another owned gun: its own levels.
    ASSERT_TRUE(tap("GunButton_2"));
    EXPECT_TRUE(active("UpgradePanal"));
    EXPECT_EQ(text_of("UpgradeTitle"), "Upgrade MP5");
    EXPECT_EQ(text_of("UpgradeDamageLevel"), "Level 3/5");
    EXPECT_EQ(child<engine::Text>("UpgradeDamageBTN")->text, "Buy " + std::to_string(up::upgrade_table().row(up::Stat::Damage).prices[3]));
    // The knife has no magazine to raise.
    ASSERT_TRUE(tap("GunButton_11"));
    EXPECT_EQ(text_of("UpgradeMagCapLevel"), "Not on this gun");
    EXPECT_FALSE(active("UpgradeMagCapBTN"));
    EXPECT_TRUE(active("UpgradeDamageBTN"));
    // A locked gun on display: no panel, no way back to it but Upgrade on an owned gun.
    ASSERT_TRUE(tap("GunButton_3"));
    EXPECT_FALSE(active("UpgradePanal"));
    EXPECT_FALSE(active("UpgradeBTN"));
    ASSERT_TRUE(tap("GunButton_0"));
    EXPECT_FALSE(active("UpgradePanal"));
    // The paint panel takes its place.
    ASSERT_TRUE(tap("UpgradeBTN"));
    ASSERT_TRUE(tap("PaintBTN"));
    EXPECT_FALSE(active("UpgradePanal"));
    ASSERT_TRUE(tap("PaintWeaponBTN"));
    // Leaving the screen closes it: the next visit starts on the weapon panel.
    ASSERT_TRUE(tap("UpgradeBTN"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    ASSERT_TRUE(tap("WeaponBTN", 2));
    EXPECT_FALSE(active("UpgradePanal"));
}

TEST_F(UpgradePanel, ABoughtLevelMovesItsBarAndTheQuestionNamesIt) {
    open_upgrades(5000);
    world.run_frames(40);
    const float before = fill("MagCapS");
    EXPECT_NEAR(before, 0.4f, 0.051f);
    const auto& prices = up::upgrade_table().row(up::Stat::MagCap).prices;
    ASSERT_TRUE(tap("UpgradeMagCapBTN"));
    EXPECT_EQ(text_of("BuyText"), "Do you want to Upgrade Magazine of M9 Pistol \n to level 1 (Cash = " +
                                      std::to_string(prices[0]) + " ) ?");
    ASSERT_TRUE(tap("YesBTN"));
    buy("UpgradeMagCapBTN");
    buy("UpgradeMagCapBTN");
    EXPECT_EQ(pref("0MagCapLevel"), 3);
    EXPECT_EQ(pref(profile::kPlayerCash), 5000 - prices[0] - prices[1] - prices[2]);
    world.run_frames(40);
    EXPECT_EQ(text_of("MagCapT"), "52%");
    EXPECT_GE(fill("MagCapS"), 0.52f);
    EXPECT_LE(fill("MagCapS"), 0.57f + 1e-4f);
    // The other bars stay where the gun's ratings put them.
    EXPECT_EQ(text_of("DamageT"), "30%");
}
