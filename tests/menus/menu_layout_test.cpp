// Every menu screen as a finger meets it, on phones and a tablet: the controls shown on
// each (the main menu with its map, mission selection, the gun screen's panels and dialogs,
// each shop page, the settings and their dialog, the exit question, the privacy question,
// the mode selection)
// lie on the screen, fit a finger and overlap no other.

#include "tests/content/layout_check.h"
#include "engine/input/input.h"
#include "engine/platform/system.h"
#include "engine/ui/canvas.h"
#include "menus/Canves_Manager.h"
#include "menus/Mode_Selection_manager.h"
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

    // No button opens the mode selection: it comes up as the game brings up any screen.
    Canves_Manager::Show<Mode_Selection_manager>(true);
    world.run_frames(1);
    ASSERT_TRUE(active("ModeSelection"));
    check("mode selection");
    ASSERT_TRUE(tap("ModeSelectBTN"));
    EXPECT_TRUE(active("MissionSelection"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    ASSERT_TRUE(active("MainMenu"));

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
    ASSERT_TRUE(tap("ControlsBTN"));
    check("the controls page");
    ASSERT_TRUE(tap("PadLayoutBTN"));
    check("the pad layout editor");
    ASSERT_TRUE(tap("PadLayoutDoneBTN"));
    ASSERT_TRUE(tap("ControlsBackBTN"));
    ASSERT_TRUE(tap("SettingsBackBTN"));

    ASSERT_TRUE(tap("HeaderExitBTN"));
    check("the exit question");
}

// A phone's main menu adds the rewarded-ad button over the map's lower edge.
TEST_F(MenuLayout, APhonesMainMenuKeepsItsControlsApart) {
    struct Phone {
        Phone() { engine::Application::set_platform("android"); }
        ~Phone() { engine::Application::set_platform("linux"); }
    } phone;
    profile::set_int(profile::kMissionId, 6);
    open_menu(30);
    EXPECT_TRUE(active("FreeCashBTN"));
    check("main menu on a phone");
}

TEST_F(MenuLayout, ThePrivacyQuestionKeepsItsControlsApart) {
    ASSERT_TRUE(world.scenes().load_scene_now("Splash"));
    for (int i = 0; i < 1200 && !active("PrivacyPolicyScreen"); ++i) world.run_frames(1);
    ASSERT_TRUE(active("PrivacyPolicyScreen"));
    check("privacy question");
}

}  // namespace

namespace {

// A dialog rises and fades in over a few frames. A tap anywhere finishes it at once; a
// finger that lands on one of its buttons while it moves holds it still, and the button
// clicks when the finger lifts; a press from the script runner is never refused mid-way.
class DialogMotion : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        profile::set_int(profile::kMissionId, 6);
        open_menu(30);
    }
    engine::InputSystem& input() { return world.system<engine::InputSystem>(); }
    engine::UiSystem& ui() { return world.system<engine::UiSystem>(); }
    engine::Vec2 centre_of(const std::string& name) { return ui().screen_rect(obj(name)).center(); }
    engine::RectTransform* box() { return part<engine::RectTransform>("ExitBox"); }
    float alpha() { return engine::group_alpha(obj("ExitBox")); }
};

TEST_F(DialogMotion, ATapFinishesItAndItsButtonsTakeFingersThroughout) {
    ASSERT_TRUE(tap("HeaderExitBTN", 1));
    ASSERT_TRUE(active("ExitPanel"));
    EXPECT_LT(alpha(), 1.0f) << "fading in";
    EXPECT_LT(box()->anchored_position.y, 0.0f) << "rising";
    world.run_frames(1);
    const float risen = box()->anchored_position.y;
    EXPECT_GT(risen, -content::ui::style().slide_distance) << "it moves";
    // A tap on the dimmed screen, away from the dialog.
    input().touch_begin(1, engine::Vec2(20.0f, 20.0f));
    world.run_frames(1);
    input().touch_end(1);
    world.run_frames(1);
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    EXPECT_EQ(box()->anchored_position, engine::Vec2(0.0f)) << "finished where it belongs";
    EXPECT_TRUE(active("ExitPanel")) << "the tap did nothing else";
    ASSERT_TRUE(tap("ExitNoBTN"));
    EXPECT_FALSE(active("ExitPanel"));

    // Again, and a finger goes down on "No" while the box still rises.
    ASSERT_TRUE(tap("HeaderExitBTN", 1));
    const engine::Vec2 no = centre_of("ExitNoBTN");
    input().touch_begin(2, no);
    world.run_frames(1);
    const engine::Vec2 held = box()->anchored_position;
    EXPECT_LT(held.y, 0.0f) << "still short of its place";
    world.run_frames(5);
    EXPECT_EQ(box()->anchored_position, held) << "it stays under the finger";
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    input().touch_end(2);
    world.run_frames(2);
    EXPECT_FALSE(active("ExitPanel")) << "the held button clicked";

    // The runner's press in the dialog's first frame.
    ASSERT_TRUE(tap("HeaderExitBTN", 1));
    EXPECT_LT(alpha(), 1.0f);
    ASSERT_TRUE(tap("ExitNoBTN"));
    EXPECT_FALSE(active("ExitPanel"));
    // Reopened, it moves in again from the start and ends in its place.
    ASSERT_TRUE(tap("HeaderExitBTN", 1));
    EXPECT_LT(box()->anchored_position.y, 0.0f);
    world.run_frames(30);
    EXPECT_EQ(box()->anchored_position, engine::Vec2(0.0f));
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
}

}  // namespace
