#pragma once
// The in-app purchase seam, shaped as the phone stores are: the game names its products
// and prices, asks for a purchase and hears later how it ended (bought, cancelled, failed
// or pending). A completed purchase stays unfinished in the store until the game says it
// has granted it; a consumable is then used up, a non-consumable stays owned and comes
// back through restore.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdk::store {

enum class Kind { Consumable, NonConsumable };

struct Product {
    std::string id;
    Kind kind = Kind::Consumable;
    std::string title;  // what the store's dialog names
    std::string price;  // as the store shows it ("$0.99")
};

enum class Outcome { Purchased, Cancelled, Failed, Pending };
const char* outcome_name(Outcome o);  // "purchased", "cancelled", "failed", "pending"

struct Purchase {
    std::string purchase_id;  // unique per completed purchase; empty unless purchased
    std::string product_id;
    Outcome outcome = Outcome::Failed;
    std::string message;  // why, for failures
};

using PurchaseDone = std::function<void(const Purchase&)>;
using RestoreDone = std::function<void(const std::vector<Purchase>& owned, const std::string& error)>;

class Store {
public:
    virtual ~Store() = default;
    virtual void set_products(std::vector<Product> products) = 0;
    virtual const Product* product(const std::string& id) const = 0;
    /// Starts a purchase; `done` runs exactly once, as a rule in a later frame.
    virtual void purchase(const std::string& product_id, PurchaseDone done) = 0;
    /// Completed purchases the game has not finished yet (it stopped before granting).
    virtual std::vector<Purchase> unfinished() = 0;
    /// The game has granted and recorded the purchase.
    virtual void finish(const std::string& purchase_id) = 0;
    /// The non-consumables this account owns; `done` runs once.
    virtual void restore(RestoreDone done) = 0;
};

/// The installed store; until one is installed, a store that fails every purchase.
Store& store();
void install(std::unique_ptr<Store> s);

}  // namespace sdk::store
