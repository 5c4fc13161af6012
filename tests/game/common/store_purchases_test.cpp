// Purchases through the test store: a completed purchase the game never granted is
// granted once at the next start; the record and the store's account survive restarts;
// unreadable records and tables are refused, never guessed at.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "game/common/profile_keys.h"
#include "game/common/shop_grants.h"
#include "game/common/table_reader.h"
#include "sdk/store/test_store.h"

namespace {

namespace profile = game::profile;
using sdk::store::AutoAnswer;
using sdk::store::TestStore;
using ::testing::HasSubstr;

// A restart is modelled by putting a new TestStore over the same account file while the in-memory
// preferences live on, so both sides of a purchase outlast it. A purchase first sits in the
// store's unfinished list; resume_store_purchases then grants it into the profile, notes its id
// under kStoreGrants and finishes it with the store. The tests stop that chain at different points
// and check what the next start does.
class StorePurchases : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(prefs.get());
        // The process id keeps test processes that run side by side out of each other's account
        // file.
        dir = std::filesystem::temp_directory_path() / ("overrun-store-" + std::to_string(getpid()));
        // A directory left under the same process id would bring old purchases into the first
        // store, so it goes before the store opens.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        open_store();
    }
    void TearDown() override {
        // Both globals are cleared while what they use still exists: the preferences are installed
        // as a raw pointer to a member that dies after TearDown.
        sdk::store::install(nullptr);
        engine::Prefs::install(nullptr);
        std::filesystem::remove_all(dir);
        engine::log::set_terminal(true);
    }
    /// The store as a new start of the game finds it: the same account file.
    void open_store(AutoAnswer a = AutoAnswer::Buy) {
        sdk::store::install(std::make_unique<TestStore>(dir / "test_store.json", a));
    }
    /// A completed purchase whose grant never ran: the game stopped in between.
    std::string purchase_left_ungranted(const std::string& product) {
        game::resume_store_purchases();  // hands the products over
        std::string id;
        // The callback writes to a local by reference, so the answer has to arrive within the
        // three frames run below.
        sdk::store::store().purchase(product, [&](const sdk::store::Purchase& p) { id = p.purchase_id; });
        world.run_frames(3);
        EXPECT_FALSE(id.empty());
        return id;
    }
    void write(const std::filesystem::path& f, const std::string& text) { std::ofstream(f) << text; }

    std::unique_ptr<engine::PreferenceStore> prefs = engine::PreferenceStore::in_memory();
    engine::World world;
    engine::log::Capture log;
    std::filesystem::path dir;
};

TEST_F(StorePurchases, AStartGrantsAPurchaseLeftUngrantedExactlyOnce) {
    const std::string id = purchase_left_ungranted("CashBTN2");
    EXPECT_EQ(profile::get_int(profile::kPlayerCash), 0);
    // The first start has to grant and the second has to change nothing: 25000 both times, where a
    // repeated grant would show 50000.
    for (int start = 0; start < 2; ++start) {
        open_store();
        game::resume_store_purchases();
        EXPECT_EQ(profile::get_int(profile::kPlayerCash), 25000) << "start " << start;
        EXPECT_TRUE(sdk::store::store().unfinished().empty());
    }
    // The record keeps the purchase id with its product even after the store has finished the
    // purchase.
    EXPECT_EQ(profile::get_string(profile::kStoreGrants), "{\"" + id + "\":\"CashBTN2\"}");
}

TEST_F(StorePurchases, AGrantRecordedButNotFinishedIsNotGrantedAgain) {
    const std::string id = purchase_left_ungranted("ItemBTN2_Gernade2");
    std::string why;
    // Granting directly writes the profile and the record but leaves out the step that finishes
    // the purchase with the store.
    ASSERT_EQ(game::grant_store_purchase(id, "ItemBTN2_Gernade2", &why), game::StoreGrant::Granted);
    open_store();  // stopped before the store heard of the grant
    ASSERT_EQ(sdk::store::store().unfinished().size(), 1u);
    game::resume_store_purchases();
    // The count is that of the one direct grant; resuming finds the id in the record and just
    // finishes the purchase.
    EXPECT_EQ(profile::get_int(profile::kPlayerGernades), 5);
    EXPECT_TRUE(sdk::store::store().unfinished().empty());
}

TEST_F(StorePurchases, AnUnreadableRecordIsReportedAndThePurchaseKeptForLater) {
    const std::string id = purchase_left_ungranted("OfferBTN1");
    profile::set_string(profile::kStoreGrants, "[not json");
    open_store();
    game::resume_store_purchases();
    EXPECT_EQ(profile::get_int(profile::kPlayerIAPRemoveAds), 0);
    // The bad text stays as it was, because overwriting it would lose whatever ids it held.
    EXPECT_EQ(profile::get_string(profile::kStoreGrants), "[not json");
    EXPECT_TRUE(log.contains("purchase " + id + " of OfferBTN1 is not granted"));
    ASSERT_EQ(sdk::store::store().unfinished().size(), 1u);
    // Once the record is repaired (here: removed), the next start grants it.
    prefs = engine::PreferenceStore::in_memory();
    // The assignment above destroyed the store that was installed, so the global pointer must move
    // to the new one before the profile is read again.
    engine::Prefs::install(prefs.get());
    game::resume_store_purchases();
    EXPECT_EQ(profile::get_int(profile::kPlayerIAPRemoveAds), 1);
}

TEST_F(StorePurchases, AnUnreadableAccountFailsPurchasesNamingTheFile) {
    // This is valid JSON, but its one purchase has a number for an id and no product, so the
    // account is refused as a whole.
    write(dir / "test_store.json", "{\"next\": 3, \"purchases\": [{\"id\": 5}]}");
    open_store();
    game::resume_store_purchases();
    sdk::store::Purchase got;
    sdk::store::store().purchase("CashBTN1", [&](const sdk::store::Purchase& p) { got = p; });
    world.run_frames(3);
    // The failure comes through the same callback as a success, with the reason in its message.
    EXPECT_EQ(got.outcome, sdk::store::Outcome::Failed);
    EXPECT_THAT(got.message, HasSubstr("test_store.json has a purchase that cannot be read"));
    EXPECT_EQ(profile::get_int(profile::kPlayerCash), 0);
}

TEST_F(StorePurchases, AnOwnedOfferIsNotSoldTwice) {
    const std::string first = purchase_left_ungranted("OfferBTN2");
    game::resume_store_purchases();
    std::string again;
    sdk::store::store().purchase("OfferBTN2", [&](const sdk::store::Purchase& p) { again = p.purchase_id; });
    world.run_frames(3);
    // Buying an owned offer answers with the first purchase's id, and that id is what lets the
    // grant below recognise it.
    EXPECT_EQ(again, first);
    std::string why;
    EXPECT_EQ(game::grant_store_purchase(again, "OfferBTN2", &why), game::StoreGrant::AlreadyGranted);
}

// Each row is a table that must be refused, with the piece of the message that shows where the
// trouble lies. The second row's pack is complete in itself; it fails because other products have
// no entry.
TEST_F(StorePurchases, TheProductTableNamesEveryGrantWithAPrice) {
    struct Case {
        const char* name;
        std::string packs;
        const char* error;
    } cases[] = {
        {"no price", R"({"page": "cash", "operation": "CashBTN1", "label": "10,000 Cash"})", "packs[0]"},
        {"a product left out",
         R"({"page": "cash", "operation": "CashBTN1", "label": "x", "price": "$1", "adds": "Player_Cash", "amount": 1})",
         "no entry for the product \"CashBTN2\""},
        {"a gold pack adding cash",
         R"({"page": "gold", "operation": "GoldBTN1", "label": "x", "price": "$1", "adds": "Player_Cash", "amount": 1})",
         "field \"adds\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(dir / "shop.json", "{\"packs\": [" + c.packs + "]}");
        try {
            game::load_shop_products(dir / "shop.json");
            // Reaching this line means the loader returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const game::DataError& e) {
            EXPECT_THAT(e.what(), HasSubstr("shop.json"));
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
}

}  // namespace
