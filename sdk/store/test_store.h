#pragma once
// The store on desktop and in tests. It charges nothing: each purchase opens a dialog
// ("Test store: no money is charged") naming the product and its price, with Buy and
// Cancel. Its account is a JSON file of its own (beside the profile, never in it), so a
// fresh profile on the same account can restore what was bought. In auto mode
// (--store-auto) it answers its own dialog a frame after it opens: buy, cancel or fail.
// An empty account path keeps the account in memory (tests).
//
// Names: "TestStoreCanvas", "TestStoreDialog", "TestStoreTitle", "TestStoreText" (the
// product), "TestStorePrice",
// the buttons "TestStoreBuyBTN" and "TestStoreCancelBTN".

#include <filesystem>
#include <optional>

#include "engine/core/object.h"
#include "engine/core/game_object.h"
#include "sdk/store/store.h"

namespace sdk::store {

enum class AutoAnswer { None, Buy, Cancel, Fail };

class TestStore : public Store {
public:
    TestStore(std::filesystem::path account_file, AutoAnswer answer);
    ~TestStore() override;

    void set_products(std::vector<Product> products) override;
    const Product* product(const std::string& id) const override;
    void purchase(const std::string& product_id, PurchaseDone done) override;
    std::vector<Purchase> unfinished() override;
    void finish(const std::string& purchase_id) override;
    void restore(RestoreDone done) override;

    /// Runs once a frame (from the dialog's canvas): auto answers, restore answers.
    void tick();
    /// The dialog's buttons.
    void choose(AutoAnswer answer);

private:
    struct Entry {
        std::string id, product;
        bool consumable = true;
        bool finished = false;
    };
    bool load(std::string* why);
    bool save(std::string* why);
    void ensure_canvas();
    void show_dialog(const Product& p);
    void hide_dialog();

    std::filesystem::path file_;
    AutoAnswer auto_;
    std::vector<Product> products_;
    std::vector<Entry> entries_;
    long long next_id_ = 1;
    std::string load_error_;  // the account file could not be read: every purchase fails

    std::optional<std::string> open_product_;
    PurchaseDone open_done_;
    int open_frames_ = 0;
    std::vector<RestoreDone> restores_;

    engine::Ref<engine::GameObject> canvas_;
    engine::Ref<engine::GameObject> dialog_;
    engine::Ref<engine::GameObject> text_;
    engine::Ref<engine::GameObject> price_;
};

}  // namespace sdk::store
