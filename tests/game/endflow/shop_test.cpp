/*
 * Checks that the shop's tabs, packs and offers change the pages, balances, guns and ad key they
 * should. SetUp ends a mission and opens the shop from the header's gold button, so each test
 * begins on the gold page with the shop already started. Buying is spread over frames: a press or
 * a direct call asks the store, the test store answers later, and only then do the keys change, so
 * frames must run before anything is read. The store is installed for the whole process, which is
 * why TearDown takes it out again.
 */
#include <climits>
#include <algorithm>

#include "endflow_fixture.h"
#include "sdk/store/test_store.h"

namespace endflow_test {
namespace {

struct ShopTest : EndFlowTest {
    // Set at the end of SetUp, once the shop has been opened and has run its first frame.
    MissionShop_Manager* shop = nullptr;
    void SetUp() override {
        EndFlowTest::SetUp();
        // The test store answers "buy" a frame after a purchase opens its dialog.
        sdk::store::install(std::make_unique<sdk::store::TestStore>("", sdk::store::AutoAnswer::Buy));
        enter_mission(2, 2);
        end_mission(true);
        world.run_frames(1);
        press(ui.header->GoldBTN);  // the shop starts on its first showing
        world.run_frames(1);
        shop = ui.shop;
    }
    // Undoes SetUp in reverse: the store goes first, then the base fixture, so the next test does
    // not inherit a store that buys by itself.
    void TearDown() override {
        sdk::store::install(nullptr);
        EndFlowTest::TearDown();
    }
    /// A pack pressed, and the frames the store takes to answer.
    void buy(engine::Button* b) {
        press(b);
        // The answer comes a frame after the dialog opens and the grant follows it. Reading the
        // balance straight after the press would still give the old amount.
        world.run_frames(3);
    }
};

TEST_F(ShopTest, GoldButtonShowsTheGoldPageWithOnlyItsTabSelected) {
    // The header opened the shop from its gold button in SetUp.
    EXPECT_TRUE(shop->GoldScreen->active_self());
    for (GameObject* page : {shop->CashScreen.get(), shop->OfferScreen.get(), shop->ItemsScreen.get()})
        EXPECT_FALSE(page->active_self());
    // A tab shows its state through the sprite on its own image, so comparing that sprite with
    // SelectedIMG or DisableIMG tells whether it looks selected.
    auto sprite = [](const engine::Ref<engine::Button>& b) { return b->get_component<engine::Image>()->sprite; };
    EXPECT_EQ(sprite(shop->GoldBTN), shop->SelectedIMG);
    for (auto* b : {&shop->CashBTN, &shop->OfferBTN, &shop->ItemsBTN}) EXPECT_EQ(sprite(*b), shop->DisableIMG);

    // A tab inside the shop switches pages and leaves the header's buttons alone.
    press(shop->ItemsBTN);
    EXPECT_TRUE(shop->ItemsScreen->active_self());
    EXPECT_FALSE(shop->GoldScreen->active_self());
    EXPECT_EQ(sprite(shop->ItemsBTN), shop->SelectedIMG);
    EXPECT_EQ(sprite(shop->GoldBTN), shop->DisableIMG);
    EXPECT_FALSE(ui.header->CashBTN->interactable());
}

TEST_F(ShopTest, EachPackGrantsItsAmountOncePerTap) {
    struct Case {
        const char* button;  // the pack's object name in the shop
        const char* tab;     // the tab that opens its page
        std::string_view key;
        int amount;
    };
    const std::vector<Case> cases = {
        {"ShopCashPack1", "ShopCashTab", keys::kPlayerCash, 10000},
        {"ShopCashPack2", "ShopCashTab", keys::kPlayerCash, 25000},
        {"ShopCashPack3", "ShopCashTab", keys::kPlayerCash, 60000},
        {"ShopCashPack4", "ShopCashTab", keys::kPlayerCash, 110000},
        {"ShopGoldPack1", "ShopGoldTab", keys::kPlayerGold, 100},
        {"ShopGoldPack2", "ShopGoldTab", keys::kPlayerGold, 300},
        {"ShopGoldPack3", "ShopGoldTab", keys::kPlayerGold, 1100},
        {"ShopGoldPack4", "ShopGoldTab", keys::kPlayerGold, 2200},
        {"ShopGrenades3", "ShopItemsTab", keys::kPlayerGernades, 3},
        {"ShopGrenades5", "ShopItemsTab", keys::kPlayerGernades, 5},
        {"ShopFirstAid1", "ShopItemsTab", keys::kPlayerHeals, 1},
        {"ShopFirstAid2", "ShopItemsTab", keys::kPlayerHeals, 2},
    };
    for (const Case& c : cases) {
        // Opens the page that holds the pack first, as a player has to.
        press(world.find(c.tab)->get_component<engine::Button>());
        GameObject* g = world.find(c.button);
        ASSERT_NE(g, nullptr) << c.button;
        // Read anew for each pack, because packs of one kind add to the same key: the second cash
        // pack starts with the 2 x 10000 already added by the first.
        const int before = keys::get_int(c.key);
        buy(g->get_component<engine::Button>());
        EXPECT_EQ(keys::get_int(c.key), before + c.amount) << c.button;
        // Buying again shows that a pack is not used up. Comparing after each purchase also
        // catches a double grant, which would put the first cash pack 20000 up after one tap.
        buy(g->get_component<engine::Button>());
        EXPECT_EQ(keys::get_int(c.key), before + 2 * c.amount) << c.button;
    }
    // Cash and gold packs refresh the header at once.
    EXPECT_EQ(ui.header->CashTXT->text, std::to_string(keys::get_int(keys::kPlayerCash)));
    EXPECT_EQ(ui.header->GoldTXT->text, std::to_string(keys::get_int(keys::kPlayerGold)));
}

TEST_F(ShopTest, CashPackFourShowsTheNewBalanceAndNeverWraps) {
    keys::set_int(keys::kPlayerCash, 500);
    shop->CashBTN4();
    world.run_frames(3);
    // 500 + 110000. The header must show this sum too, not the balance from before the purchase.
    EXPECT_EQ(keys::get_int(keys::kPlayerCash), 110500);
    EXPECT_EQ(ui.header->CashTXT->text, "110500");
    // Only 5 below the int limit, so adding 110000 would overflow. The balance has to stop at
    // INT_MAX instead of turning negative.
    keys::set_int(keys::kPlayerCash, INT_MAX - 5);
    shop->CashBTN4();
    world.run_frames(3);
    EXPECT_EQ(keys::get_int(keys::kPlayerCash), INT_MAX);
}

TEST_F(ShopTest, OffersUnlockTheirGunsAndRemoveAds) {
    struct Case {
        const char* offer;  // the operation's name, as a button calls it
        std::vector<int> guns;
        bool removes_ads;
    };
    const std::vector<Case> cases = {
        {"OfferBTN1", {}, true},
        {"OfferBTN2", {3, 5, 7, 11}, false},
        {"OfferBTN3", {4, 6, 8, 9, 10}, false},
        {"OfferBTN4", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, true},
    };
    for (const Case& c : cases) {
        // Locks guns 0 to 13 again, since the cases share one store: gun 3 from the second offer
        // would otherwise fail the check of the third, which does not include it.
        for (int g = 0; g <= 13; ++g) store->set_int(keys::gun_unlocked_key(g), 0);
        keys::set_int(keys::kPlayerIAPRemoveAds, 0);
        keys::unlock_gun(5);  // already owned: stays owned
        ASSERT_TRUE(shop->call(c.offer)) << c.offer;
        world.run_frames(3);
        for (int g = 0; g <= 13; ++g) {
            // Gun 5 is expected in each case, also for the first and third offers, which do not
            // list it. Checking the full range catches guns given by mistake: the fourth offer
            // must leave 0 to 2 locked.
            const bool want = g == 5 || std::find(c.guns.begin(), c.guns.end(), g) != c.guns.end();
            EXPECT_EQ(keys::is_gun_unlocked(g), want) << "gun " << g;
        }
        EXPECT_EQ(keys::get_int(keys::kPlayerIAPRemoveAds), c.removes_ads ? 1 : 0);
    }
}

}  // namespace
}  // namespace endflow_test
