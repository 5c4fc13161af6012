// Every menu screen as a finger meets it, on phones and a tablet: the controls shown on
// each (the main menu with its map, mission selection, the gun screen's panels and dialogs,
// each shop page, the settings and their dialog, the exit question, the privacy question)
// lie on the screen, fit a finger and overlap no other.

#include "tests/content/layout_check.h"
#include "tests/menus/menu_fixture.h"

namespace {

namespace profile = game::profile;

class MenuLayout : public MenuFixture {
  protected:
    // The panel's motion has settled before the rects are read.
    void check(const std::string& what) {
        world.run_frames(20);
        layout::expect_controls_apart(world, what);
    }
};

TEST_F(MenuLayout, EveryMenuScreenKeepsItsControlsApart) {
    profile::set_int(profile::kMissionId, 6);
    profile::set_int(profile::kPlayerCash, 100000);
    open_menu(30);
    check("main menu");

    ASSERT_TRUE(tap("PlayBTN"));
    check("mission selection");
    ASSERT_TRUE(tap("HeaderBackBTN"));

    ASSERT_TRUE(tap("WeaponBTN", 2));
    check("guns");
    ASSERT_TRUE(tap("UpgradeBTN"));
    check("upgrades");
    ASSERT_TRUE(tap("UpgradeCloseBTN"));
    ASSERT_TRUE(tap("PaintBTN"));
    check("paints");
    ASSERT_TRUE(tap("PaintWeaponBTN"));
    ASSERT_TRUE(tap("GunButton_3"));
    check("a gun not bought");
    ASSERT_TRUE(tap("BuyGUNBTN"));
    check("the buy question");
    ASSERT_TRUE(tap("NoBTN"));
    ASSERT_TRUE(tap("HeaderBackBTN"));

    ASSERT_TRUE(tap("ShopBTN"));
    for (const char* tab : {"ShopCashTab", "ShopGoldTab", "ShopOfferTab", "ShopItemsTab"}) {
        ASSERT_TRUE(tap(tab));
        check(tab);
    }
    ASSERT_TRUE(tap("HeaderBackBTN"));

    ASSERT_TRUE(tap("SettingsBTN"));
    check("settings");
    ASSERT_TRUE(tap("ProgressBTN"));
    check("back up and restore");
    ASSERT_TRUE(tap("ProgressCloseBTN"));
    ASSERT_TRUE(tap("SettingsBackBTN"));

    ASSERT_TRUE(tap("HeaderExitBTN"));
    check("the exit question");
}

TEST_F(MenuLayout, ThePrivacyQuestionKeepsItsControlsApart) {
    ASSERT_TRUE(world.scenes().load_scene_now("Splash"));
    for (int i = 0; i < 1200 && !active("PrivacyPolicyScreen"); ++i) world.run_frames(1);
    ASSERT_TRUE(active("PrivacyPolicyScreen"));
    check("privacy question");
}

}  // namespace
