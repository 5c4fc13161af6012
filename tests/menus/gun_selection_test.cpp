// The gun screen: display and equip, the purchase question with its balance checks, the
// rating bars, and the paint panel.

#include <string>

#include "game/common/gun_roster.h"
#include "menu_fixture.h"
#include "menus/Gun_Selection_manager.h"
#include "menus/Gun_parts_Script.h"
#include "menus/itemInfo_Script.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"

namespace profile = game::profile;

// Each test writes its profile values first, then calls open_guns, then taps widgets by name and
// compares what is active, what the labels read and what the profile stores. Values that the
// screen reads while opening must therefore be set before open_guns.
class GunScreen : public MenuFixture {
  protected:
    // Swaps in an empty store, so unlocks and balances from an earlier case in the same test are
    // gone. Prefs gets only the raw pointer; the fixture's store member keeps ownership and must
    // outlive its use.
    void reset_profile() {
        store = engine::PreferenceStore::in_memory();
        engine::Prefs::install(store.get());
    }
    // Balances go in before the menu opens, so the first display already uses them. A failed
    // ASSERT here returns from this helper only; the calling test records the failure and runs on.
    void open_guns(int cash, int gold) {
        profile::set_int(profile::kMissionId, 3);
        profile::set_int(profile::kPlayerCash, cash);
        profile::set_int(profile::kPlayerGold, gold);
        open_menu();
        ASSERT_TRUE(tap("WeaponBTN", 2));
        ASSERT_TRUE(active("GunSelection"));
    }
    // The fraction of the bar that is filled, on the same scale as the label beside it: a rating
    // shown as 60% belongs to a fill of 0.6.
    float fill(const std::string& bar) { return part<engine::Image>(bar)->fill_amount(); }
};

TEST_F(GunScreen, OpeningShowsTheEquippedGunWithItsRatings) {
    profile::unlock_gun(4);
    profile::set_int(profile::kEquippedWeaponID, 4);
    open_guns(500, 0);
    EXPECT_TRUE(active("GunModel_4"));
    EXPECT_FALSE(active("GunModel_0"));
    EXPECT_TRUE(active("GunSelectbox_4"));
    EXPECT_EQ(pref(profile::kEquippedWeaponID), 4);
    EXPECT_TRUE(log.contains("Equipped Weapon ID is 4"));
    EXPECT_EQ(text_of("MagCapT"), "60%");
    EXPECT_EQ(text_of("GunPriceText"), "5500");
    EXPECT_EQ(text_of("GunNameTitle"), "M4A1");
    // Gun 3 is still locked, yet displaying it changes the title. Going back to gun 4 must restore
    // its name, and the 40 frames then give the bars time to climb.
    ASSERT_TRUE(tap("GunButton_3"));
    EXPECT_EQ(text_of("GunNameTitle"), "AK-47");
    ASSERT_TRUE(tap("GunButton_4"));
    world.run_frames(40);
    EXPECT_GE(fill("MagCapS"), 0.6f);
    // The bar may end slightly past its rating, here by up to 0.05 above 0.6, with a little more
    // for float rounding.
    EXPECT_LE(fill("MagCapS"), 0.65f + 1e-4f);
    EXPECT_GE(fill("FireRateS"), 0.8f);
}

// Held upright, the phone shows the screen in a band 720 pixels wide: the gun names under
// the pictures still come out at a readable size.
TEST_F(GunScreen, GunNamesAreReadableOnAnUprightPhone) {
    // The screen size changes after opening, so the scale read below is the one for the upright
    // phone. Font size times scale gives the drawn size: at a scale of 0.5, a font size of 20
    // would just meet the limit of 10.
    open_guns(0, 0);
    auto& ui = world.system<engine::UiSystem>();
    ui.set_screen_size(engine::Vec2(720.0f, 1280.0f));
    for (const game::RosterGun& g : game::gun_roster().guns) {
        auto* name = child<engine::Text>("GunButton_" + std::to_string(g.slot));
        EXPECT_GE(static_cast<float>(name->font_size) * ui.scale(), 10.0f) << g.slot;
    }
    EXPECT_GE(static_cast<float>(part<engine::Text>("GunNameTitle")->font_size) * ui.scale(), 16.0f);
}

TEST_F(GunScreen, EveryGunOfTheTableHasItsButtonAndModel) {
    open_guns(0, 0);
    const game::GunRoster& roster = game::gun_roster();
    int buttons = 0;
    for (auto& o : world.objects())
        if (auto* h = o->get_component<GunButton_Handler>()) {
            ++buttons;
            // This must stop the test on an unknown ID, because the next line uses the ID as an
            // index into the roster.
            ASSERT_TRUE(roster.has(h->GunID)) << h->GunID;
            EXPECT_EQ(h->GunName, roster.guns[h->GunID].name);
        }
    EXPECT_EQ(buttons, roster.size());
    for (const game::RosterGun& g : roster.guns) EXPECT_NE(obj("GunModel_" + std::to_string(g.slot)), nullptr);
}

// Tapping a locked gun puts it on display with a purchase offer, while the stored weapon stays at
// 0. Paint and upgrade are withheld as well, since both need an owned gun.
TEST_F(GunScreen, LockedGunOffersPurchaseAndNeverEquips) {
    open_guns(500, 0);
    ASSERT_TRUE(tap("GunButton_3"));
    EXPECT_FALSE(active("GunSelectBTN"));
    EXPECT_TRUE(active("BuyGUNBTN"));
    EXPECT_TRUE(active("LockedSystem"));
    EXPECT_FALSE(active("PaintBTN"));
    EXPECT_FALSE(active("UpgradeBTN"));
    EXPECT_EQ(pref(profile::kEquippedWeaponID), 0);
    // Back on an owned gun: Play returns and the buy button loses its question.
    ASSERT_TRUE(tap("GunButton_0"));
    EXPECT_TRUE(active("GunSelectBTN"));
    EXPECT_FALSE(active("BuyGUNBTN"));
    // A listener left from gun 3 would let the hidden button still ask about a gun that is no
    // longer on display.
    EXPECT_EQ(part<engine::Button>("BuyGUNBTN")->on_click().listener_count(), 0);
}

// The cases sit around the prices. 4000 cash buys gun 3 and leaves 0, while 3999 is refused even
// with 500 gold, so one currency does not stand in for the other. Gun 6 costs 60 gold: 59 fails
// despite 99999 cash, and 70 leaves 10 with the cash untouched.
TEST_F(GunScreen, PurchaseChecksTheChargedBalance) {
    struct Case {
        const char* gun;
        int id;
        int cash, gold;
        bool bought;
        int cash_after, gold_after;
        const char* question;
    } cases[] = {
        {"GunButton_3", 3, 4000, 0, true, 0, 0, "Do you want to Buy AK-47 \n (Cash = 4000 ) ?"},
        {"GunButton_3", 3, 3999, 500, false, 3999, 500, ""},
        {"GunButton_6", 6, 99999, 59, false, 99999, 59, ""},
        {"GunButton_6", 6, 10, 70, true, 10, 10, "Do you want to Buy L96 Sniper \n (Gold = 60 ) ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gun) + " cash " + std::to_string(c.cash) + " gold " + std::to_string(c.gold));
        // Without a fresh profile the second case would find gun 3 already unlocked by the first,
        // and no purchase would be offered.
        reset_profile();
        open_guns(c.cash, c.gold);
        ASSERT_TRUE(tap(c.gun));
        ASSERT_TRUE(tap("BuyGUNBTN"));
        if (c.bought) {
            EXPECT_TRUE(active("BuyPanal"));
            EXPECT_EQ(text_of("BuyText"), c.question);
            ASSERT_TRUE(tap("YesBTN"));
            EXPECT_FALSE(active("BuyPanal"));
            EXPECT_TRUE(active("GunSelectBTN"));
            EXPECT_FALSE(active("BuyGUNBTN"));
            EXPECT_FALSE(active("LockedSystem"));
            EXPECT_EQ(pref(profile::gun_unlocked_key(c.id)), 1);
            EXPECT_EQ(text_of("CashTXT"), std::to_string(c.cash_after));
            EXPECT_EQ(text_of("GoldTXT"), std::to_string(c.gold_after));
            // Bought is not equipped until it is put on display again.
            EXPECT_EQ(pref(profile::kEquippedWeaponID), 0);
            ASSERT_TRUE(tap(c.gun));
            EXPECT_EQ(pref(profile::kEquippedWeaponID), c.id);
        } else {
            EXPECT_TRUE(active("NotEounghPanal"));
            EXPECT_FALSE(active("BuyPanal"));
            EXPECT_EQ(pref(profile::gun_unlocked_key(c.id)), 0);
            ASSERT_TRUE(tap("NotEounghOkBTN"));
            EXPECT_FALSE(active("NotEounghPanal"));
        }
        EXPECT_EQ(pref(profile::kPlayerCash), c.cash_after);
        EXPECT_EQ(pref(profile::kPlayerGold), c.gold_after);
    }
}

TEST_F(GunScreen, NoClosesTheQuestionWithoutCharging) {
    open_guns(5000, 0);
    ASSERT_TRUE(tap("GunButton_3"));
    ASSERT_TRUE(tap("BuyGUNBTN"));
    ASSERT_TRUE(tap("NoBTN"));
    EXPECT_FALSE(active("BuyPanal"));
    EXPECT_EQ(pref(profile::kPlayerCash), 5000);
    // Answering No must also detach the purchase from Yes; otherwise the next question's Yes could
    // still buy gun 3.
    EXPECT_EQ(part<engine::Button>("YesBTN")->on_click().listener_count(), 0);
    EXPECT_TRUE(log.contains("Gun no Pressed"));
}

// Gun 0 is on display from the start, so tapping its button selects nothing new and the damage bar
// must keep the fill it reached after 30 frames.
TEST_F(GunScreen, SameGunTwiceDoesNotRestartTheBars) {
    open_guns(500, 0);
    world.run_frames(30);
    const float before = fill("DamageS");
    ASSERT_TRUE(tap("GunButton_0"));
    EXPECT_FLOAT_EQ(fill("DamageS"), before);
    EXPECT_TRUE(active("GunModel_0"));
}

// The test itself never unlocks gun 0. The stored 1 has to come from opening the screen with a
// button that is marked as purchased.
TEST_F(GunScreen, PresetPurchasedButtonUnlocksItsGunInTheProfile) {
    open_guns(500, 0);
    auto* b = part<GunButton_Handler>("GunButton_0");
    EXPECT_TRUE(b->IS_GUN_Purchased);
    EXPECT_EQ(pref(profile::gun_unlocked_key(0)), 1);
    EXPECT_FALSE(active("GunLock_0"));
    // Reads the lock's own flag, so the result does not depend on whether its parents are showing.
    EXPECT_TRUE(obj("GunLock_5")->active_self());
}

// ---- paints (gun 0, "M9 Pistol": Factory 0, Desert Camo 40, Arctic 60, Gold Leaf 150)

TEST_F(GunScreen, SteppingShowsBuyForLockedPaintsAndStoresUnlockedOnes) {
    open_guns(500, 0);
    ASSERT_TRUE(active("PaintBTN"));
    ASSERT_TRUE(tap("PaintBTN"));
    EXPECT_TRUE(active("PaintWeaponBTN"));
    EXPECT_FALSE(active("WeaponScroller"));
    EXPECT_FALSE(active("GunSelectBTN"));
    // With no gold at all the player can still look at paint 1; stepping only displays a locked
    // paint and offers its price.
    ASSERT_TRUE(tap("RightSkinBTN"));
    EXPECT_TRUE(active("GunModel_0_Paint_1"));
    EXPECT_FALSE(active("GunModel_0_Paint_0"));
    EXPECT_TRUE(active("PaintBuyBTN"));
    EXPECT_FALSE(active("UseSkinBTN"));
    EXPECT_EQ(text_of("PaintPriceText"), "40");
    ASSERT_TRUE(tap("LeftSkinBTN"));  // back to the owned default: stored, Buy hidden
    EXPECT_FALSE(active("PaintBuyBTN"));
    EXPECT_TRUE(active("UseSkinBTN"));
    // The fallback of -1 separates a stored paint 0 from a key that was never written.
    EXPECT_EQ(pref(profile::gun_paint_key("M9 Pistol"), -1), 0);
    // One step left of paint 0 lands on index 3, the last of the four.
    ASSERT_TRUE(tap("LeftSkinBTN"));  // wraps to the last paint
    EXPECT_TRUE(active("GunModel_0_Paint_3"));
    EXPECT_TRUE(active("PaintBuyBTN"));
}

// The 40 gold equals the price, so the balance must end at exactly 0. Unlike a gun, which has to
// be tapped again after purchase, a bought paint is stored as worn at once.
TEST_F(GunScreen, BuyingAPaintWithExactGoldWearsAndOwnsIt) {
    open_guns(500, 40);
    ASSERT_TRUE(tap("PaintBTN"));
    ASSERT_TRUE(tap("RightSkinBTN"));
    ASSERT_TRUE(tap("PaintBuyBTN"));
    EXPECT_EQ(text_of("BuyText"), "Do you want to Buy Paints\nDesert Camo\n For M9 Pistol \n (Price =40) ?");
    ASSERT_TRUE(tap("YesBTN"));
    EXPECT_EQ(pref(profile::kPlayerGold, -1), 0);
    EXPECT_EQ(text_of("GoldTXT"), "0");
    EXPECT_EQ(pref(profile::gun_paint_key("M9 Pistol")), 1);
    EXPECT_EQ(pref(profile::gun_paint_unlocked_key("M9 Pistol", 1)), 1);
    EXPECT_TRUE(active("GunModel_0_Paint_1"));
    EXPECT_FALSE(active("GunModel_0_Paint_0"));
    ASSERT_TRUE(tap("PaintWeaponBTN"));  // its one action is the return now
    EXPECT_TRUE(active("WeaponScroller"));
}

// Leaving on a locked paint raises the purchase question instead of closing the panel, and 100
// gold covers the price of 40, so the question does appear. No restores paint 0 without a charge
// but stays in the panel; the second tap leaves, because the paint on display is now owned.
TEST_F(GunScreen, LeavingOnALockedPaintAsksAndNoFallsBackToTheDefault) {
    open_guns(500, 100);
    ASSERT_TRUE(tap("PaintBTN"));
    ASSERT_TRUE(tap("RightSkinBTN"));
    ASSERT_TRUE(tap("PaintWeaponBTN"));
    EXPECT_TRUE(active("BuyPanal"));
    EXPECT_FALSE(active("WeaponScroller"));
    ASSERT_TRUE(tap("NoBTN"));
    EXPECT_TRUE(active("GunModel_0_Paint_0"));
    EXPECT_FALSE(active("GunModel_0_Paint_1"));
    EXPECT_EQ(pref(profile::gun_paint_key("M9 Pistol"), -1), 0);
    EXPECT_EQ(pref(profile::kPlayerGold), 100);
    ASSERT_TRUE(tap("PaintWeaponBTN"));
    EXPECT_TRUE(active("WeaponScroller"));
}

// Paint 2 is owned and worn, so one step right reaches paint 3. With 0 gold the purchase is
// refused, and both the model and the stored choice fall to paint 0 rather than back to 2.
TEST_F(GunScreen, RefusedPaintForgetsThePaintWornBefore) {
    profile::set_int(profile::gun_paint_key("M9 Pistol"), 2);
    profile::set_int(profile::gun_paint_unlocked_key("M9 Pistol", 2), 1);
    open_guns(500, 0);
    EXPECT_TRUE(active("GunModel_0_Paint_2"));  // the model wears the stored paint
    ASSERT_TRUE(tap("PaintBTN"));
    ASSERT_TRUE(tap("RightSkinBTN"));  // 3: locked, 150 gold
    ASSERT_TRUE(tap("PaintBuyBTN"));
    EXPECT_TRUE(active("NotEounghPanal"));
    EXPECT_TRUE(active("GunModel_0_Paint_0"));
    EXPECT_EQ(pref(profile::gun_paint_key("M9 Pistol"), -1), 0);
}

// The gun is unlocked first because a locked gun hides the paint button too, which would let this
// test pass for the wrong reason.
TEST_F(GunScreen, SinglePaintGunsHaveNoPaintButton) {
    profile::unlock_gun(11);  // the knife has only its factory finish
    open_guns(500, 0);
    ASSERT_TRUE(tap("GunButton_11"));
    EXPECT_TRUE(active("GunSelectBTN"));
    EXPECT_FALSE(active("PaintBTN"));
}

// The loop ends on gun 0 on purpose: it is the owned one, and the paint and upgrade checks after
// it need an owned gun on display.
TEST_F(GunScreen, WeaponPanelShowsNoPaintControlsAndLockedGunsNoPaintPanel) {
    open_guns(500, 1000);
    // Each model's first showing wears its stored paint and leaves the panel's controls alone.
    for (const char* gun : {"GunButton_3", "GunButton_6", "GunButton_0"}) {
        SCOPED_TRACE(gun);
        ASSERT_TRUE(tap(gun));
        EXPECT_FALSE(active("UseSkinBTN"));
        EXPECT_FALSE(active("PaintBuyBTN"));
        EXPECT_FALSE(active("PaintWeaponBTN"));
        EXPECT_TRUE(active("WeaponScroller"));
    }
    // An owned gun: both its paint and upgrade buttons take a finger.
    EXPECT_TRUE(active("UpgradeBTN"));
    // An empty string means the press was accepted; otherwise the text gives the reason, as with
    // the inactive button further down.
    EXPECT_EQ(press("UpgradeBTN"), "");
    ASSERT_TRUE(tap("PaintBTN"));
    EXPECT_TRUE(active("RightSkinBTN"));
    ASSERT_TRUE(tap("PaintWeaponBTN"));

    // A locked gun: no way into its paints, even when the panel is asked for in code.
    ASSERT_TRUE(tap("GunButton_3"));
    EXPECT_FALSE(active("PaintBTN"));
    // Called directly because the locked gun shows no button for it. The 1000 gold rules out a low
    // balance as the reason that nothing opens or gets bought.
    Gun_Selection_manager::ShowSkinsPanal();
    world.run_frames(1);
    EXPECT_TRUE(active("WeaponScroller"));
    EXPECT_FALSE(active("RightSkinBTN"));
    EXPECT_THAT(press("RightSkinBTN"), HasSubstr("inactive"));
    EXPECT_EQ(pref(profile::kPlayerGold), 1000);
    EXPECT_EQ(pref(profile::gun_paint_unlocked_key("AK-47", 1)), 0);
}

// Going back through the header, unlike the panel's own return button, leaves at once even with a
// locked paint on display. The next visit must start from the weapon panel with paint 0. Gun 2 is
// unlocked beforehand so that its paint button can prove the panel still opens.
TEST_F(GunScreen, BackFromThePaintPanelGivesTheNextVisitItsWeaponPanel) {
    profile::unlock_gun(2);
    open_guns(500, 0);
    ASSERT_TRUE(tap("PaintBTN"));
    ASSERT_TRUE(tap("RightSkinBTN"));  // a locked paint on display, Buy offered
    ASSERT_TRUE(active("PaintBuyBTN"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    ASSERT_TRUE(active("MainMenu"));
    ASSERT_TRUE(tap("WeaponBTN", 2));
    ASSERT_TRUE(active("GunSelection"));
    for (const char* on : {"WeaponScroller", "GunSpecsPanal", "GunSelectBTN", "PaintBTN", "GunModel_0_Paint_0"})
        EXPECT_TRUE(active(on)) << on;
    for (const char* off : {"PaintBuyBTN", "UseSkinBTN", "LeftSkinBTN", "RightSkinBTN", "PaintWeaponBTN",
                            "GunModel_0_Paint_1", "BuyPanal"})
        EXPECT_FALSE(active(off)) << off;
    EXPECT_EQ(pref(profile::gun_paint_key("M9 Pistol")), 0);
    ASSERT_TRUE(tap("GunButton_2"));
    EXPECT_TRUE(active("GunModel_2"));
    ASSERT_TRUE(tap("PaintBTN"));  // and the panel opens again
    EXPECT_TRUE(active("LeftSkinBTN"));
}

// Gun 6 is chosen while gun 7's bars are still rising towards 1.0 and 0.9. If the earlier rise
// went on, magazine and fire rate would pass gun 6's 0.1 during the 60 frames. The tolerance
// allows an overshoot of 0.05 plus rounding, and the damage bar shows that gun 6's own rise does
// finish.
TEST_F(GunScreen, ABarFollowsOnlyTheLastGunShown) {
    open_guns(500, 0);
    world.run_frames(2);
    ASSERT_TRUE(tap("GunButton_7", 2));  // magazine 10, fire rate 9: the bars start rising
    ASSERT_TRUE(tap("GunButton_6", 60));  // magazine 1, damage 10, fire rate 1
    EXPECT_EQ(text_of("MagCapT"), "10%");
    EXPECT_NEAR(fill("MagCapS"), 0.1f, 0.051f);
    EXPECT_NEAR(fill("FireRateS"), 0.1f, 0.051f);
    EXPECT_GE(fill("DamageS"), 0.99f);
}

// The showcase holds each weapon's own model once per paint; a paint's copy wears that
// paint's colour and texture on its painted parts, which the paint's fade-in drives.
TEST_F(GunScreen, ShowcaseModelsWearEachPaintOnTheirPaintedParts) {
    open_guns(500, 0);
    ASSERT_TRUE(tap("PaintBTN"));
    ASSERT_TRUE(tap("RightSkinBTN"));
    world.run_frames(40);
    EXPECT_NE(obj("GunModel_0_Paint_1")->transform()->find("gun_0/Slide"), nullptr) << "the pistol has no slide";
    // The gun number serves as both the showcase suffix and the model's child name, so GunModel_3
    // must hold gun_3 under each of its paints.
    for (int gun = 0; gun < game::gun_roster().size(); ++gun) {
        const std::string id = std::to_string(gun);
        auto* paints = part<Gun_parts_Script>("GunModel_" + id);
        ASSERT_NE(paints, nullptr);
        ASSERT_FALSE(paints->Paints.empty());
        for (std::size_t k = 0; k < paints->Paints.size(); ++k) {
            engine::GameObject* variant = paints->Paints[k].get();
            ASSERT_NE(variant, nullptr);
            engine::Transform* model = variant->transform()->find("gun_" + id);
            ASSERT_NE(model, nullptr) << "gun " << gun << " shows no model";
            auto* item = variant->get_component<itemInfo_Script>();
            ASSERT_NE(item, nullptr);
            ASSERT_FALSE(item->PaintParts.empty()) << gun;
            // Gun 0 with paint 1 must give 0_paint1, so a material taken from another gun or paint
            // is caught by its name.
            EXPECT_EQ(item->PaintMat->name, id + "_paint" + std::to_string(k));
            EXPECT_NE(item->PaintMat->texture, nullptr) << gun << " paint " << k;
            for (auto& part : item->PaintParts) {
                ASSERT_TRUE(part);
                EXPECT_EQ(part->layer(), obj("GunModel_" + id)->layer());
                if (variant->active_in_hierarchy()) {  // shown: its parts draw in this paint
                    // This compares the material object itself, not its values: the fade changes
                    // PaintMat, and only parts that share that object follow it.
                    EXPECT_EQ(part->get_component<engine::MeshRenderer>()->shared_material(), item->PaintMat);
                }
            }
        }
    }
    // The shown paint (Desert Camo) has faded in; its colour is the catalogue's.
    auto* shown = part<itemInfo_Script>("GunModel_0_Paint_1");
    EXPECT_NEAR(shown->PaintMat->color.r, 0.62f, 1e-4f);
    // A material without this property reads as the fallback 0 and fails, so passing means the
    // fade was set and ran to its end within the 40 frames.
    EXPECT_GE(shown->PaintMat->get_float("_Progress", 0.0f), 1.0f);
}
