/*
 * Holds the process's one installed store and the fallback that answers while there is none. The
 * fallback runs its callbacks inside the call itself, so callers must be ready for an answer
 * before purchase() or restore() returns.
 */
#include "sdk/store/store.h"

namespace sdk::store {

const char* outcome_name(Outcome o) {
    switch (o) {
        case Outcome::Purchased: return "purchased";
        case Outcome::Cancelled: return "cancelled";
        case Outcome::Failed: return "failed";
        case Outcome::Pending: return "pending";
    }
    return "failed";
}

namespace {

// No store reachable: every purchase fails at once, nothing is owned.
class NoStore : public Store {
public:
    void set_products(std::vector<Product> p) override { products_ = std::move(p); }
    // The pointer leads into products_, so it holds only until the next set_products().
    const Product* product(const std::string& id) const override {
        for (const Product& p : products_)
            if (p.id == id) return &p;
        return nullptr;
    }
    void purchase(const std::string& id, PurchaseDone done) override {
        done({"", id, Outcome::Failed, "no store is available"});
    }
    std::vector<Purchase> unfinished() override { return {}; }
    void finish(const std::string&) override {}
    void restore(RestoreDone done) override {
        done({}, "no store is available");
    }
    std::vector<Product> products_;
};

std::unique_ptr<Store>& installed() {
    static std::unique_ptr<Store> s;
    return s;
}

}  // namespace

Store& store() {
    static NoStore none;
    // Chosen on each call: a reference kept across install() still names the earlier store, which
    // install() destroys unless it was the fallback.
    return installed() ? *installed() : none;
}

void install(std::unique_ptr<Store> s) { installed() = std::move(s); }

}  // namespace sdk::store
