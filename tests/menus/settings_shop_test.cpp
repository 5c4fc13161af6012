// Settings (sensitivity scaling, control side, volumes) and the shop (tabs and grants).

#include <cmath>

#include "content/ui/ui_kit.h"
#include "menu_fixture.h"
#include "engine/render/text_shaper.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "game/common/shop_grants.h"
#include "sdk/store/test_store.h"

namespace profile = game::profile;

// Drives the menu through its named controls and checks both what is on screen and what lands in
// the profile. A test writes its preferences first and calls open_menu afterwards, because the
// menu takes its starting state from the stored values. Purchases run from a tapped pack to the
// test store, through its dialog, and back as a grant that changes the profile, the header and the
// shop message. The number passed to tap matters there: with 0 the dialog can still be seen, with
// 3 the automatic answer has arrived. Tests that loop over purchase cases swap in an empty
// preference store, so one case's grants cannot satisfy the next.
class SettingsShop : public MenuFixture {
  protected:
    // The shop sells through the test store, in memory, answering a frame after it asks.
    void SetUp() override {
        MenuFixture::SetUp();
        use_store(sdk::store::AutoAnswer::Buy);
    }
    void TearDown() override {
        // Undoes set-up in reverse order, so the store installed for this test is gone before the
        // base fixture takes down the rest.
        sdk::store::install(nullptr);
        MenuFixture::TearDown();
    }
    // Calling this again replaces the store from SetUp, so a test that needs another answer does
    // it before opening the menu. The restore test must not call it between its two profiles,
    // since it relies on the first store remembering what was bought.
    void use_store(sdk::store::AutoAnswer a) { sdk::store::install(std::make_unique<sdk::store::TestStore>("", a)); }
    engine::Slider* slider(const std::string& name) { return part<engine::Slider>(name); }
    bool interactable(const std::string& name) {
        return part<engine::Button>(name)->interactable();
    }
};

// The preference holds three times the slider's value: 0.35 on the slider is stored as 1.05, and a
// stored 1.5 opens the slider at 0.5. A missing value and a stored 0 both end at the 0.35 default,
// and opening the menu writes that default back.
TEST_F(SettingsShop, SensitivityIsStoredTimesThree) {
    struct Case {
        bool stored;
        float stored_value;
        float slider_after_open;
        float pref_after_open;
    } cases[] = {{false, 0.0f, 0.35f, 1.05f}, {true, 1.5f, 0.5f, 1.5f}, {true, 0.0f, 0.35f, 1.05f}};
    // The case with nothing stored has to come first: the loop keeps one preference store, and
    // opening the menu writes the key, so a later case would find a value there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored_value);
        profile::set_int(profile::kMissionId, 3);
        if (c.stored) profile::set_float(profile::kPlayerMoveSpeed, c.stored_value);
        open_menu();
        EXPECT_NEAR(slider("SenstivitySlider")->value(), c.slider_after_open, 1e-5f);
        // The fallback of -1 cannot be mistaken for a real sensitivity, so this also proves that
        // the key was written and not merely defaulted.
        EXPECT_NEAR(profile::get_float(profile::kPlayerMoveSpeed, -1.0f), c.pref_after_open, 1e-5f);
    }
}

// The lower limit applies to the slider as well as to the stored value. Setting 0 moves the slider
// itself to 0.1, which is stored as 0.3, so the player cannot be left with a sensitivity of zero.
TEST_F(SettingsShop, DraggingSensitivityToZeroStopsAtOneTenth) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    slider("SenstivitySlider")->set_value(0.8f);
    EXPECT_NEAR(profile::get_float(profile::kPlayerMoveSpeed), 2.4f, 1e-5f);
    slider("SenstivitySlider")->set_value(0.0f);
    EXPECT_NEAR(slider("SenstivitySlider")->value(), 0.1f, 1e-6f);
    EXPECT_NEAR(profile::get_float(profile::kPlayerMoveSpeed), 0.3f, 1e-5f);
}

// Side 0 is left and side 1 is right. The chosen side's button is disabled and its tick shown,
// while the other button stays enabled, so choosing a side has to update both pairs.
TEST_F(SettingsShop, ControlSideButtonsAndTicks) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    EXPECT_EQ(pref(profile::kPlayerControlSet, -1), 0);  // written at start
    ASSERT_TRUE(tap("SettingsBTN"));
    EXPECT_FALSE(interactable("LeftScreenSetBTN"));
    EXPECT_TRUE(active("LeftScreenSetTick"));
    EXPECT_FALSE(active("RighScreenSettTick"));
    ASSERT_TRUE(tap("RightScreenSetBTN"));
    EXPECT_EQ(pref(profile::kPlayerControlSet), 1);
    EXPECT_FALSE(interactable("RightScreenSetBTN"));
    EXPECT_TRUE(interactable("LeftScreenSetBTN"));
    EXPECT_TRUE(active("RighScreenSettTick"));
    EXPECT_FALSE(active("LeftScreenSetTick"));
    EXPECT_THAT(press("RightScreenSetBTN"), HasSubstr("not interactable"));  // the chosen side
}

// A value other than 0 or 1 is neither corrected nor matched to a side. Opening the menu keeps the
// 7, and both buttons stay enabled, so the player can still choose either one.
TEST_F(SettingsShop, StoredOddSideLeavesTheDisplayAlone) {
    profile::set_int(profile::kMissionId, 3);
    profile::set_int(profile::kPlayerControlSet, 7);
    open_menu();
    EXPECT_EQ(pref(profile::kPlayerControlSet), 7);
    EXPECT_TRUE(interactable("LeftScreenSetBTN"));
    EXPECT_TRUE(interactable("RightScreenSetBTN"));
}

// No apply button is pressed and no frame is run between moving a slider and reading the
// preference, so the value has to be stored within set_value itself.
TEST_F(SettingsShop, VolumeSlidersApplyAndStoreAtOnce) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    EXPECT_NEAR(profile::get_float(profile::kMusic, -1.0f), 0.5f, 1e-6f);  // the audio manager's start
    slider("MusicSlider")->set_value(0.2f);
    slider("SoundSlider")->set_value(0.4f);
    EXPECT_NEAR(profile::get_float(profile::kMusic, -1.0f), 0.2f, 1e-6f);
    EXPECT_NEAR(profile::get_float(profile::kSounds, -1.0f), 0.4f, 1e-6f);
}

TEST_F(SettingsShop, ShopFromMainMenuOpensItemsAndLocksHeaderUntilBack) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(tap("ShopBTN"));
    EXPECT_TRUE(active("Shop"));
    EXPECT_TRUE(active("ItemsPage"));
    EXPECT_FALSE(active("CashPage"));
    // The open tab is marked by its sprite alone here: Items carries the style's selected slice
    // while Cash carries the plain button slice. A change of theme must keep the two
    // distinguishable.
    EXPECT_EQ(part<engine::Image>("ShopItemsTab")->sprite,
              content::ui::sprite_of(content::ui::style().selected));
    EXPECT_EQ(part<engine::Image>("ShopCashTab")->sprite, content::ui::sprite_of(content::ui::Slice::Button));
    // The header's add and settings buttons are disabled while the shop is open and enabled again
    // by the back button. The same three names are checked on both sides, so a button left locked
    // after going back shows up.
    for (const char* b : {"AddCashBTN", "AddGoldBTN", "SettingsBTN"}) EXPECT_FALSE(interactable(b)) << b;
    ASSERT_TRUE(tap("ShopGoldTab"));
    EXPECT_TRUE(active("GoldPage"));
    EXPECT_FALSE(active("ItemsPage"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    EXPECT_TRUE(active("MainMenu"));
    for (const char* b : {"AddCashBTN", "AddGoldBTN", "SettingsBTN"}) EXPECT_TRUE(interactable(b)) << b;
}

TEST_F(SettingsShop, HeaderAddGoldOpensTheGoldPage) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    // The header's gold button skips the Items page that ShopBTN opens and lands on Gold. The tabs
    // must still work after this shorter way in, hence the move to Offers.
    ASSERT_TRUE(tap("AddGoldBTN"));
    EXPECT_TRUE(active("Shop"));
    EXPECT_TRUE(active("GoldPage"));
    ASSERT_TRUE(tap("ShopOfferTab"));
    EXPECT_TRUE(active("OfferPage"));
}

TEST_F(SettingsShop, EveryPackButtonShowsItsPrice) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    for (const game::ShopProduct& p : game::shop_products()) {
        // The widgets are found by name, built from the product's operation plus \"Label\" or
        // \"PriceLabel\". Renaming an operation in the product table therefore means renaming its
        // widgets too.
        EXPECT_EQ(text_of(p.operation + "Label"), p.label) << p.operation;
        EXPECT_EQ(text_of(p.operation + "PriceLabel"), p.price) << p.operation;
        // The comparison above would pass if the product and its widget were both blank, so the
        // price is also required to have text.
        EXPECT_FALSE(p.price.empty()) << p.operation;
    }
}

TEST_F(SettingsShop, BoughtPacksGrantOnceTheStoreCompletesAndRefreshTheHeader) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(tap("AddCashBTN"));
    // Zero frames after the tap keeps the store from answering yet, which leaves the dialog open
    // for the checks that follow.
    ASSERT_TRUE(tap("CashBTN4", 0));
    // The store's dialog first: nothing is granted before the purchase completes.
    EXPECT_TRUE(active("TestStoreDialog"));
    EXPECT_EQ(text_of("TestStoreTitle"), "Test store: no money is charged");
    EXPECT_EQ(text_of("TestStoreText"), "110,000 Cash");
    EXPECT_EQ(text_of("TestStorePrice"), "$6.99");
    EXPECT_EQ(pref(profile::kPlayerCash), 500);
    world.run_frames(3);
    EXPECT_FALSE(active("TestStoreDialog"));
    ASSERT_TRUE(tap("CashBTN4", 3));
    // The pack is bought twice, so a consumable must be granted again on each purchase: 500 + 2 *
    // 110000 = 220500, which the header shows without a thousands separator.
    EXPECT_EQ(pref(profile::kPlayerCash), 500 + 2 * 110000);
    EXPECT_EQ(text_of("CashTXT"), "220500");
    EXPECT_EQ(text_of("ShopMessage"), "Bought: 110,000 Cash");
    ASSERT_TRUE(tap("ShopGoldTab"));
    ASSERT_TRUE(tap("GoldBTN3", 3));
    EXPECT_EQ(text_of("GoldTXT"), "1100");
    ASSERT_TRUE(tap("ShopItemsTab"));
    ASSERT_TRUE(tap("ItemBTN2_Gernade2", 3));
    ASSERT_TRUE(tap("ItemBTN4_FirstAid2", 3));
    EXPECT_EQ(pref(profile::kPlayerGernades), 10 + 5);
    EXPECT_EQ(pref(profile::kPlayerHeals), 5 + 2);
}

TEST_F(SettingsShop, TheStoreDialogIsAnsweredByFingerAndCoversTheShop) {
    use_store(sdk::store::AutoAnswer::None);
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(tap("ShopBTN"));
    // Five frames is longer than the automatic answer needs in the other tests, so a dialog still
    // open here shows that the store is really waiting.
    ASSERT_TRUE(tap("ItemBTN1_Gernade1", 5));
    EXPECT_TRUE(active("TestStoreDialog"));  // waits for the player
    // press returns the reason a control refuses a finger. The dialog has to cover the shop, or a
    // second purchase could be started while the first is undecided.
    EXPECT_THAT(press("ItemBTN2_Gernade2"), HasSubstr("covered"));
    ASSERT_TRUE(tap("TestStoreCancelBTN"));
    EXPECT_EQ(pref(profile::kPlayerGernades), 10);
    EXPECT_EQ(text_of("ShopMessage"), "Purchase cancelled: nothing was charged or granted");
    ASSERT_TRUE(tap("ItemBTN1_Gernade1"));
    ASSERT_TRUE(tap("TestStoreBuyBTN"));
    // The cancelled attempt must leave nothing behind: the fresh 10 plus this one pack of 3 gives
    // 13, where a late grant for the first attempt would give 16.
    EXPECT_EQ(pref(profile::kPlayerGernades), 13);
    EXPECT_FALSE(active("TestStoreDialog"));
}

TEST_F(SettingsShop, CancelledOrFailedPurchasesGrantNothingAndSaySo) {
    struct Case {
        sdk::store::AutoAnswer answer;
        const char* tab;
        const char* pack;
        const char* message;
    } cases[] = {
        {sdk::store::AutoAnswer::Cancel, "ShopCashTab", "CashBTN1", "Purchase cancelled: nothing was charged or granted"},
        {sdk::store::AutoAnswer::Fail, "ShopGoldTab", "GoldBTN1",
         "Purchase failed (the test store was told to fail): nothing was granted"},
        {sdk::store::AutoAnswer::Cancel, "ShopItemsTab", "ItemBTN3_FirstAid1",
         "Purchase cancelled: nothing was charged or granted"},
        {sdk::store::AutoAnswer::Fail, "ShopOfferTab", "OfferBTN4",
         "Purchase failed (the test store was told to fail): nothing was granted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        store = engine::PreferenceStore::in_memory();
        // Assigning a new store releases the previous one, so Prefs has to be pointed at the
        // replacement before the next profile call reads or writes through it.
        engine::Prefs::install(store.get());
        use_store(c.answer);
        profile::set_int(profile::kMissionId, 3);
        open_menu();
        ASSERT_TRUE(tap("ShopBTN"));
        ASSERT_TRUE(tap(c.tab));
        ASSERT_TRUE(tap(c.pack, 3));
        EXPECT_EQ(text_of("ShopMessage"), c.message);
        EXPECT_EQ(pref(profile::kPlayerCash), 500);
        EXPECT_EQ(pref(profile::kPlayerGold), 0);
        EXPECT_EQ(pref(profile::kPlayerHeals), 5);
        EXPECT_EQ(pref(profile::kPlayerIAPRemoveAds), 0);
        // Guns 3 to 13 are the ones the offers can unlock; the failing OfferBTN4 case would have
        // granted all eleven, along with ad removal.
        for (int g = 3; g <= 13; ++g) EXPECT_FALSE(profile::is_gun_unlocked(g)) << g;
        // Even the grant record must be absent, not just empty, and the store must hold no
        // purchase still waiting to be finished, or a later pass could grant something the player
        // never paid for.
        EXPECT_FALSE(engine::Prefs::has_key(profile::kStoreGrants));
        EXPECT_TRUE(sdk::store::store().unfinished().empty());
    }
}

TEST_F(SettingsShop, AnUnreadableGrantRecordStopsPurchasesBeforeAnyCharge) {
    profile::set_int(profile::kMissionId, 3);
    // The record is JSON cut off after its first key, so it cannot be parsed. Without it the game
    // cannot tell which purchases were already granted, so buying is refused up front.
    profile::set_string(profile::kStoreGrants, "{\"test-1\": ");
    open_menu();
    ASSERT_TRUE(tap("ShopBTN"));
    ASSERT_TRUE(tap("ItemBTN1_Gernade1", 3));
    // Looks for the object itself and not just whether it is active, because the dialog must not
    // even have been created.
    EXPECT_EQ(world.find("TestStoreDialog"), nullptr);  // the store was never asked
    EXPECT_THAT(text_of("ShopMessage"), HasSubstr("cannot be read"));
    EXPECT_EQ(pref(profile::kPlayerGernades), 10);
    EXPECT_TRUE(sdk::store::store().unfinished().empty());
    EXPECT_EQ(profile::get_string(profile::kStoreGrants), "{\"test-1\": ");  // left for repair, never overwritten
}

TEST_F(SettingsShop, RestoreBringsBackTheOffersOnAFreshProfile) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(tap("ShopBTN"));
    ASSERT_TRUE(tap("ShopOfferTab"));
    ASSERT_TRUE(tap("OfferBTN1", 3));
    ASSERT_TRUE(tap("OfferBTN2", 3));
    ASSERT_TRUE(tap("ShopCashTab"));
    // A consumable is bought alongside the two lasting offers so that the restore below has
    // something it must leave out.
    ASSERT_TRUE(tap("CashBTN1", 3));
    ASSERT_EQ(pref(profile::kPlayerIAPRemoveAds), 1);

    // A new profile on the same store account.
    store = engine::PreferenceStore::in_memory();
    engine::Prefs::install(store.get());
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(tap("SettingsBTN"));
    ASSERT_TRUE(tap("RestorePurchasesBTN", 3));
    // The pack's label comes from the product table, so rewording it there does not break this
    // check. The cash pack must not appear in the list.
    EXPECT_EQ(text_of("RestorePurchasesText"), "Restored: Remove Ads, " + game::find_shop_product("OfferBTN2")->label);
    {
        // The message fits its box, wrapped as the renderer wraps it.
        auto* t = part<engine::Text>("RestorePurchasesText");
        const engine::Rect r = engine::canvas_rect_of(t->game_object(), engine::Vec2(1280.0f, 720.0f));
        engine::TextShaper& shaper = engine::TextShaper::shared();
        ASSERT_TRUE(shaper.ok());
        const float size = static_cast<float>(t->font_size);
        const auto lines = shaper.wrap(t->text, size, engine::FontFace::Body, r.width());
        // Height is counted as lines times font size, so a 20-pixel font wrapped to three lines
        // needs a box at least 60 high. Longer product labels can push the message past this
        // limit.
        EXPECT_LE(static_cast<float>(lines.size()) * size, r.height()) << lines.size() << " lines";
    }
    EXPECT_EQ(pref(profile::kPlayerIAPRemoveAds), 1);
    for (int g : {3, 5, 7, 11}) EXPECT_TRUE(profile::is_gun_unlocked(g)) << g;
    EXPECT_EQ(pref(profile::kPlayerCash), 500);  // a consumable used up stays used up
    // Restoring again must find nothing to do and say so, and not announce the same offers a
    // second time.
    ASSERT_TRUE(tap("RestorePurchasesBTN", 3));
    EXPECT_EQ(text_of("RestorePurchasesText"), "Every purchase is already here");
}

// Checks the guns an offer must not unlock as well as those it must. Guns 1 and 2 belong to no
// offer, and guns 12 and 13 come only with OfferBTN4, which also removes ads.
TEST_F(SettingsShop, OffersUnlockTheirGunsAndRemoveAds) {
    struct Case {
        const char* offer;
        std::vector<int> unlocked;
        bool ads_removed;
    } cases[] = {{"OfferBTN1", {}, true},
                 {"OfferBTN2", {3, 5, 7, 11}, false},
                 {"OfferBTN3", {4, 6, 8, 9, 10}, false},
                 {"OfferBTN4", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offer);
        store = engine::PreferenceStore::in_memory();
        engine::Prefs::install(store.get());
        profile::set_int(profile::kMissionId, 3);
        open_menu();
        ASSERT_TRUE(tap("ShopBTN"));
        ASSERT_TRUE(tap("ShopOfferTab"));
        ASSERT_TRUE(tap(c.offer, 3));
        for (int g = 1; g <= 13; ++g) {
            const bool want = std::find(c.unlocked.begin(), c.unlocked.end(), g) != c.unlocked.end();
            EXPECT_EQ(pref(profile::gun_unlocked_key(g)), want ? 1 : 0) << "gun " << g;
        }
        EXPECT_EQ(pref(profile::kPlayerIAPRemoveAds), c.ads_removed ? 1 : 0);
    }
}

// Gyro aim is off on a fresh profile; the switch and the sensitivity slider (on the
// settings' controls page) store their values at once, and a reopened menu shows what is stored.
TEST_F(SettingsShop, GyroAimSwitchAndSensitivityAreStored) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    // Looks the text up afresh on every call, so it stays usable after the second open_menu
    // further down.
    auto label = [&] { return child<engine::Text>("GyroAimBTN")->text; };
    ASSERT_TRUE(tap("SettingsBTN"));
    ASSERT_TRUE(tap("ControlsBTN"));  // the settings' second page
    EXPECT_EQ(label(), "Off");
    EXPECT_EQ(pref(profile::kGyroAim, 0), 0);
    EXPECT_NEAR(slider("GyroSensitivitySlider")->value(), 0.5f, 1e-6f);  // 1 of 0.1..2

    ASSERT_TRUE(tap("GyroAimBTN"));
    EXPECT_EQ(pref(profile::kGyroAim), 1);
    EXPECT_EQ(label(), "On");
    slider("GyroSensitivitySlider")->set_value(0.75f);
    // The stored value is twice the slider's, with a floor of 0.1: 0.75 gives 1.5, and 0 gives 0.1
    // instead of 0.
    EXPECT_NEAR(profile::get_float(profile::kGyroSensitivity), 1.5f, 1e-6f);
    slider("GyroSensitivitySlider")->set_value(0.0f);
    EXPECT_NEAR(profile::get_float(profile::kGyroSensitivity), 0.1f, 1e-6f);  // never dead

    // Puts back a value above the floor, so the reopened menu has to turn the stored 1.5 into 0.75
    // again.
    slider("GyroSensitivitySlider")->set_value(0.75f);
    open_menu();
    ASSERT_TRUE(tap("SettingsBTN"));
    ASSERT_TRUE(tap("ControlsBTN"));  // the settings' second page
    EXPECT_EQ(label(), "On");
    EXPECT_NEAR(slider("GyroSensitivitySlider")->value(), 0.75f, 1e-6f);
    ASSERT_TRUE(tap("GyroAimBTN"));
    EXPECT_EQ(pref(profile::kGyroAim), 0);
    EXPECT_EQ(label(), "Off");
}

// Hold or toggle (aim is held and crouch switches per press on a fresh profile) and the HUD's
// colours: each switch flips its stored choice and its label.
TEST_F(SettingsShop, HoldOrToggleAndColourSwitchesAreStored) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    auto label = [&](const char* b) { return child<engine::Text>(b)->text; };
    ASSERT_TRUE(tap("SettingsBTN"));
    ASSERT_TRUE(tap("ControlsBTN"));
    struct Case {
        const char* button;
        std::string_view key;
        const char* first;
        const char* flipped;
    } cases[] = {{"AimModeBTN", profile::kAimMode, "Aim: Hold", "Aim: Toggle"},
                 {"CrouchModeBTN", profile::kCrouchMode, "Crouch: Toggle", "Crouch: Hold"},
                 {"ColoursBTN", profile::kHudPalette, "Colours: Standard", "Colours: Safe"}};
    for (const Case& c : cases) {
        EXPECT_EQ(label(c.button), c.first);
        ASSERT_TRUE(tap(c.button));
        // A stored 1 means \"not the default\", not \"toggle\": for aim it selects Toggle, but for
        // crouch it selects Hold. Code that reads these keys must not treat them alike.
        EXPECT_EQ(pref(c.key), 1) << c.button;
        EXPECT_EQ(label(c.button), c.flipped);
        ASSERT_TRUE(tap(c.button));
        EXPECT_EQ(pref(c.key), 0) << c.button;
        EXPECT_EQ(label(c.button), c.first);
    }
}

namespace {

// Guns that come from a pack are new until the gun screen shows them: a badge on Weapons
// and on each new gun's button, kept over a restart, each cleared as its gun is shown.
TEST_F(SettingsShop, APackOfGunsIsNewUntilEachGunIsShown) {
    // These are the guns OfferBTN2 unlocks, so the two lists have to change together.
    const int pack[] = {3, 5, 7, 11};
    profile::set_int(profile::kMissionId, 3);
    open_menu(30);
    EXPECT_FALSE(active("WeaponNewBadge"));
    ASSERT_TRUE(tap("ShopBTN"));
    ASSERT_TRUE(tap("ShopOfferTab"));
    ASSERT_TRUE(tap("OfferBTN2", 3));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    EXPECT_TRUE(active("WeaponNewBadge"));

    // A restart: the scene again on the same profile.
    open_menu(30);
    EXPECT_TRUE(active("WeaponNewBadge"));
    ASSERT_TRUE(tap("WeaponBTN", 3));
    EXPECT_FALSE(active("GunNew_0")) << "the gun on show is seen";
    EXPECT_FALSE(active("GunNew_1")) << "not owned";
    for (int g : pack) EXPECT_TRUE(active("GunNew_" + std::to_string(g))) << g;
    ASSERT_TRUE(tap("GunButton_3", 3));
    EXPECT_FALSE(active("GunNew_3"));
    EXPECT_EQ(pref(profile::gun_new_key(3)), 0);
    EXPECT_TRUE(active("GunNew_5"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    // Seeing gun 3 clears only its own mark; the badge on Weapons stays while 5, 7 and 11 are
    // unseen and goes once the last of them has been shown.
    EXPECT_TRUE(active("WeaponNewBadge")) << "three more to see";

    ASSERT_TRUE(tap("WeaponBTN", 3));
    EXPECT_FALSE(active("GunNew_3"));
    for (int g : {5, 7, 11}) ASSERT_TRUE(tap("GunButton_" + std::to_string(g), 3));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    EXPECT_FALSE(active("WeaponNewBadge"));
    for (int g : pack) EXPECT_FALSE(profile::is_gun_new(g)) << g;
    // Bought on the gun screen itself, a gun is seen as it is bought.
    profile::set_int(profile::kPlayerCash, 100000);
    ASSERT_TRUE(tap("WeaponBTN", 3));
    ASSERT_TRUE(tap("GunButton_1", 3));
    ASSERT_TRUE(tap("BuyGUNBTN"));
    ASSERT_TRUE(tap("YesBTN"));
    EXPECT_TRUE(profile::is_gun_unlocked(1));
    EXPECT_FALSE(active("GunNew_1"));
}

}  // namespace
