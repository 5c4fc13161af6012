/*
 * Sells the shops' packs and offers and gives the player what was paid for. A pack is passed
 * around as its index in kOperationNames, and the product table, checked against that list and the
 * gun roster, says what it gives. A button leads to buy(), which asks the store and acts on its
 * later answer, while the resume and restore functions start from purchases the store already
 * knows. These paths meet in grant_purchase(), which saves the goods together with the purchase
 * id. A purchase is finished with the store only once that record exists, so a stop in between
 * leaves it to be picked up at the next start.
 */
#include "game/common/shop_grants.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/graphic.h"
#include "game/common/data_path.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"
#include "game/common/table_reader.h"
#include "sdk/store/store.h"

namespace game {

namespace {

// The grant operations, in the shops' order; what each gives is in data/shop.json.
constexpr std::array<std::string_view, 16> kOperationNames{
    "CashBTN1",          "CashBTN2",          "CashBTN3",           "CashBTN4",
    "GoldBTN1",          "GoldBTN2",          "GoldBTN3",           "GoldBTN4",
    "ItemBTN1_Gernade1", "ItemBTN2_Gernade2", "ItemBTN3_FirstAid1", "ItemBTN4_FirstAid2",
    "OfferBTN1",         "OfferBTN2",         "OfferBTN3",          "OfferBTN4",
};

// The table row of an operation, found while compiling: a misspelt name does not build.
consteval int pack(std::string_view operation) {
    for (std::size_t i = 0; i < kOperationNames.size(); ++i)
        if (kOperationNames[i] == operation) return static_cast<int>(i);
    // Reaching a throw during constant evaluation is a compile error, which is what turns a
    // misspelt name into a failed build.
    throw "no such shop grant";
}

// The run-time twin of pack(), for names that come from the store or a caller. An unknown name
// gives -1, which must be checked before the value is used as an index.
int pack_of(std::string_view operation) {
    for (std::size_t i = 0; i < kOperationNames.size(); ++i)
        if (kOperationNames[i] == operation) return static_cast<int>(i);
    return -1;
}

// The record of granted purchases; nullopt (with `why`) when it is there but unreadable.
std::optional<nlohmann::json> read_grant_record(std::string* why) {
    // No record yet is the normal state of a profile that has bought nothing, so it reads as an
    // empty object and not as an error.
    if (!engine::Prefs::has_key(profile::kStoreGrants)) return nlohmann::json::object();
    // The last argument turns parse exceptions off: broken text yields a discarded value, which
    // the next line tests.
    nlohmann::json rec = nlohmann::json::parse(profile::get_string(profile::kStoreGrants), nullptr, false);
    bool ok = !rec.is_discarded() && rec.is_object();
    // The record maps purchase id to operation name, so one value that is not a string makes the
    // whole record unreadable. Carrying on with a damaged record could grant a purchase a second
    // time.
    if (ok)
        for (const auto& [id, op] : rec.items()) ok = ok && op.is_string();
    if (!ok) {
        *why = "the record of granted purchases (" + std::string(profile::kStoreGrants) + ") cannot be read";
        return std::nullopt;
    }
    return rec;
}

using Grant = StoreGrant;

// The one place where goods are given. The checks and the product lookup come first, so every
// early return leaves the profile untouched. `pack` must be a valid index, as it is not checked
// here, and `why` is written only for RecordUnreadable and NotSaved.
Grant grant_purchase(const std::string& purchase_id, int pack, std::string* why) {
    std::optional<nlohmann::json> rec = read_grant_record(why);
    if (!rec) return Grant::RecordUnreadable;
    // The purchase id decides, not the product. After "p1" is recorded for GoldBTN1, a second call
    // with "p1" stops here, while "p2" for the same pack adds the gold again.
    if (rec->contains(purchase_id)) return Grant::AlreadyGranted;
    const ShopProduct* p = nullptr;
    // The first lookup may load the product table, which throws on bad data. Here that becomes
    // NotSaved, so the caller leaves the purchase unfinished and it can be tried again.
    try {
        p = find_shop_product(kOperationNames[static_cast<std::size_t>(pack)]);
    } catch (const std::exception& e) {
        *why = e.what();
        return Grant::NotSaved;
    }
    if (!p) {  // load_shop_products lists every grant
        *why = "no product \"" + std::string(kOperationNames[static_cast<std::size_t>(pack)]) + "\"";
        return Grant::NotSaved;
    }
    (*rec)[purchase_id] = p->operation;
    // From here to the commit the goods and the record belong to one transaction. Written apart, a
    // stop between them would either lose the goods or let the same purchase be granted twice.
    engine::Prefs::Transaction t;
    // Offers leave `adds` empty, while cash, gold and item packs leave `guns` empty and
    // `remove_ads` false, so a product needs no kind check here.
    if (!p->adds.empty()) profile::add_amount(p->adds, p->amount);  // saturates
    for (int gun : p->guns) profile::grant_gun(gun);
    if (p->remove_ads) profile::set_int(profile::kPlayerIAPRemoveAds, 1);
    profile::set_string(profile::kStoreGrants, rec->dump());
    if (!t.commit()) {
        *why = "the profile could not be written";
        return Grant::NotSaved;
    }
    return Grant::Granted;
}

std::string file_label(const std::filesystem::path& file) { return file.filename().string(); }

}  // namespace

// Maps the name to its index before granting. An unknown name reports NotSaved with a reason and
// writes nothing to the profile.
StoreGrant grant_store_purchase(const std::string& purchase_id, std::string_view operation, std::string* why) {
    const int pack = pack_of(operation);
    if (pack < 0) {
        *why = "no pack \"" + std::string(operation) + "\"";
        return StoreGrant::NotSaved;
    }
    return grant_purchase(purchase_id, pack, why);
}

namespace {

// The profile key each page's packs may add to.
bool adds_fit_page(const std::string& page, std::string_view key) {
    if (page == "cash") return key == profile::kPlayerCash;
    if (page == "gold") return key == profile::kPlayerGold;
    return key == profile::kPlayerGernades || key == profile::kPlayerHeals;
}

}  // namespace

// Reads the rows one by one, then checks the table as a whole against the grant list and the
// roster. Nothing is returned unless the whole table passes, so a mistake in one entry stops all
// sales, not just that pack.
std::vector<ShopProduct> load_shop_products(const std::filesystem::path& file, const GunRoster& roster) {
    const std::string name = file_label(file);
    nlohmann::json doc = read_table_file(file);
    EntryReader top(name, "(top)", doc);
    const nlohmann::json& list = top.array("packs");
    top.finish();
    std::vector<ShopProduct> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        EntryReader r(name, "packs[" + std::to_string(i) + "]", list[i]);
        ShopProduct row;
        row.page = r.text("page");
        if (row.page != "cash" && row.page != "gold" && row.page != "offers" && row.page != "items")
            r.fail("page", "must be cash, gold, offers or items, is \"" + row.page + "\"");
        row.operation = r.text("operation");
        // With the duplicate check below and the completeness check after the loop, this leaves
        // exactly one row for each name in kOperationNames.
        if (!is_shop_grant(row.operation)) r.fail("operation", "\"" + row.operation + "\" is no grant of the shop");
        for (const ShopProduct& earlier : rows)
            if (earlier.operation == row.operation) r.fail("operation", "\"" + row.operation + "\" is listed twice");
        row.label = r.text("label");
        row.price = r.text("price");
        if (list[i].is_object() && list[i].contains("icon")) row.icon = r.text("icon");
        // The page alone decides the kind: offers are owned for good and can be restored, the
        // other pages can be bought again and again.
        row.non_consumable = row.page == "offers";
        if (row.non_consumable) {
            row.remove_ads = r.boolean("removeAds");
            const bool all_guns = r.boolean("allGuns");
            std::string names;
            for (const RosterGun& g : roster.guns) {
                const bool named = std::find(g.packs.begin(), g.packs.end(), row.operation) != g.packs.end();
                // With allGuns the guns' own `packs` lists are ignored and every gun but the
                // tutorial ones is taken. Otherwise a gun is taken only if it names this offer.
                if (all_guns ? g.tutorial : !named) continue;
                row.guns.push_back(g.slot);
                names += (names.empty() ? "" : ", ") + g.shopName;
            }
            // An offer without guns is still valid when it removes the ads.
            if (row.guns.empty() && !row.remove_ads) r.fail("allGuns", "the offer gives nothing: no gun names it");
            // The 6 is the length of "{guns}", and only the first one is replaced. With guns sold
            // as "A" and "B", the label "Get {guns}" becomes "Get A, B".
            if (const auto at = row.label.find("{guns}"); at != std::string::npos) row.label.replace(at, 6, names);
        } else {
            row.adds = r.text("adds");
            if (!adds_fit_page(row.page, row.adds))
                r.fail("adds", "\"" + row.adds + "\" is no amount a " + row.page + " pack can add");
            // The 1 is the lowest amount accepted, so a pack cannot add nothing or take away.
            row.amount = r.integer("amount", 1);
        }
        r.finish();
        rows.push_back(std::move(row));
    }
    // The shops have a button for every grant: one left out would sell nothing, or sell
    // at no price.
    for (std::string_view op : kOperationNames) {
        bool listed = false;
        for (const ShopProduct& row : rows) listed = listed || row.operation == op;
        if (!listed) throw DataError(name + ": packs: no entry for the product \"" + std::string(op) + "\"");
    }
    // A gun naming an offer this table does not sell would never be unlocked by it.
    for (const RosterGun& g : roster.guns)
        for (const std::string& op : g.packs) {
            bool sold = false;
            // The row must be an offer: a gun that names a cash, gold or item pack is refused too,
            // because only offers fill `guns`.
            for (const ShopProduct& row : rows) sold = sold || (row.non_consumable && row.operation == op);
            if (!sold)
                throw DataError(name + ": gun " + std::to_string(g.slot) + " \"" + g.name + "\" names the offer \"" + op +
                                "\", which the shop does not sell");
        }
    return rows;
}

// The table is loaded at the first call and kept until the program ends. If loading throws, the
// static stays uninitialised and the next call tries again, so callers that may come first have to
// be ready for the exception.
const std::vector<ShopProduct>& shop_products() {
    static const std::vector<ShopProduct> rows = load_shop_products(data_path("shop.json"));
    return rows;
}

// The pointer leads into the static table and stays valid for the rest of the run. Null means that
// no product has this name; a table that fails to load throws instead.
const ShopProduct* find_shop_product(std::string_view operation) {
    for (const ShopProduct& p : shop_products())
        if (p.operation == operation) return &p;
    return nullptr;
}

namespace {
// Handed at every use: cheap, and right for whichever store is installed now.
void hand_products_to_store() {
    std::vector<sdk::store::Product> products;
    for (const ShopProduct& p : shop_products())
        products.push_back({p.operation, p.non_consumable ? sdk::store::Kind::NonConsumable : sdk::store::Kind::Consumable,
                            p.label, p.price});
    sdk::store::store().set_products(std::move(products));
}
}  // namespace

// Picks up purchases that were paid for but not finished. Each one is handled on its own, so a
// failure is logged and the loop goes on with the next.
void resume_store_purchases() {
    try {
        hand_products_to_store();
    } catch (const std::exception& e) {
        engine::log::error(std::string("Store: ") + e.what());
        return;  // unfinished purchases stay with the store until the table loads
    }
    sdk::store::Store& store = sdk::store::store();
    for (const sdk::store::Purchase& p : store.unfinished()) {
        const int pack = pack_of(p.product_id);
        if (pack < 0) {
            engine::log::error("Store: purchase " + p.purchase_id + " is of an unknown product \"" + p.product_id +
                               "\"; it stays unfinished");
            continue;
        }
        std::string why;
        switch (grant_purchase(p.purchase_id, pack, &why)) {
            case Grant::Granted:
                engine::log::info("Store: granted " + p.product_id + " of purchase " + p.purchase_id +
                                  ", left ungranted when the game stopped");
                store.finish(p.purchase_id);
                break;
            // The game stopped after saving the grant but before finishing the purchase. The goods
            // are already in the profile, so only the store still has to be told.
            case Grant::AlreadyGranted: store.finish(p.purchase_id); break;
            case Grant::RecordUnreadable:
            case Grant::NotSaved:
                engine::log::error("Store: purchase " + p.purchase_id + " of " + p.product_id + " is not granted: " + why +
                                   "; it stays with the store");
                break;
        }
    }
}

// Reports through `done` once on each path. When the product table cannot be loaded, that happens
// before this function returns; otherwise it happens when the store answers.
void restore_store_purchases(std::function<void(const std::string&)> done) {
    try {
        hand_products_to_store();
    } catch (const std::exception& e) {
        done(strings::format("shop.restore_failed", {{"why", e.what()}}));
        return;
    }
    // `done` is captured by copy because the answer may come after this function has returned.
    sdk::store::store().restore([done](const std::vector<sdk::store::Purchase>& owned, const std::string& error) {
        if (!error.empty()) {
            done(strings::format("shop.restore_failed", {{"why", error}}));
            return;
        }
        std::string restored, problems;
        for (const sdk::store::Purchase& p : owned) {
            const int pack = pack_of(p.product_id);
            const ShopProduct* product = find_shop_product(p.product_id);
            // Purchases of unknown products and of consumables are passed over without a message,
            // since only offers are restored.
            if (pack < 0 || !product || !product->non_consumable) continue;
            std::string why;
            // Uses the same record as a normal purchase, so an offer this profile already has
            // comes back as AlreadyGranted and adds nothing to either list.
            const Grant g = grant_purchase(p.purchase_id, pack, &why);
            if (g == Grant::Granted) restored += (restored.empty() ? "" : ", ") + strings::name("pack", product->operation, product->label);
            if (g == Grant::RecordUnreadable || g == Grant::NotSaved) problems = why;
        }
        std::string message;
        // Problems win over successes: if one offer was restored and another failed, the player is
        // told of the failure. `why` is then the reason of the last one that failed.
        if (!problems.empty()) message = strings::format("shop.restore_partly_failed", {{"why", problems}});
        else if (!restored.empty()) message = strings::format("shop.restored", {{"packs", restored}});
        else if (owned.empty()) message = tr("shop.nothing_to_restore");
        else message = tr("shop.all_restored");
        engine::log::info("Store: " + message);
        done(message);
    });
}

void ShopGrants::say(const std::string& message) {
    engine::log::info("Shop: " + message);
    // The message label is optional. Without it the text still reaches the log.
    if (PurchaseMessage) PurchaseMessage->text = message;
}

// Starts a purchase and returns; the result comes through the callback. `pack` is used as an index
// without a check, which holds because callers pass pack() results or loop indices.
void ShopGrants::buy(int pack) {
    const std::string_view operation = kOperationNames[static_cast<std::size_t>(pack)];
    const ShopProduct* product = nullptr;
    try {
        hand_products_to_store();
        product = find_shop_product(operation);
    } catch (const std::exception& e) {
        say(strings::format("shop.cannot_sell", {{"why", e.what()}}));
        return;
    }
    const std::string label = product ? strings::name("pack", product->operation, product->label) : std::string(operation);
    const std::string page = product ? product->page : std::string();
    // A record that cannot be read cannot take a new purchase: nobody pays for a grant
    // that could not be kept.
    std::string why;
    if (!read_grant_record(&why)) {
        engine::log::error("Shop: " + why);
        say(strings::format("shop.purchases_off", {{"why", why}}));
        return;
    }
    say(strings::format("shop.buying", {{"pack", label}}));
    // The callback holds only a weak pointer, so it does not keep the shop alive but can tell
    // whether it is gone.
    std::weak_ptr<int> alive = alive_;
    // The label and page are copied in, so the callback can build its message and choose the
    // refresh without touching the shop.
    sdk::store::store().purchase(std::string(operation), [this, alive, pack, label, page](const sdk::store::Purchase& r) {
        std::string message;
        bool refresh = false;
        switch (r.outcome) {
            case sdk::store::Outcome::Cancelled: message = tr("shop.purchase_cancelled"); break;
            case sdk::store::Outcome::Failed:
                message = strings::format("shop.purchase_failed", {{"why", r.message}});
                break;
            case sdk::store::Outcome::Pending: message = strings::format("shop.purchase_pending", {{"pack", label}}); break;
            case sdk::store::Outcome::Purchased: {
                std::string why;
                // The grant runs before the shop is checked for being alive: the player has paid,
                // so closing the shop meanwhile must not cost the goods.
                switch (grant_purchase(r.purchase_id, pack, &why)) {
                    case Grant::Granted:
                        message = strings::format("shop.bought", {{"pack", label}});
                        refresh = true;
                        // Finishing comes after the saved grant. In the other order, a stop in
                        // between would leave a paid purchase that neither the store nor the
                        // profile remembers as open.
                        sdk::store::store().finish(r.purchase_id);
                        break;
                    case Grant::AlreadyGranted:
                        message = strings::format("shop.already_yours", {{"pack", label}});
                        sdk::store::store().finish(r.purchase_id);
                        break;
                    // The purchase is left unfinished on purpose, so that resume_store_purchases()
                    // can try the grant again at the next start.
                    case Grant::RecordUnreadable:
                    case Grant::NotSaved:
                        engine::log::error("Shop: purchase " + r.purchase_id + " not granted: " + why);
                        message = strings::format("shop.bought_not_granted", {{"why", why}});
                        break;
                }
                break;
            }
        }
        // `this` may be used only below this check. A shop that is gone gets its message in the
        // log alone.
        if (alive.expired()) {
            engine::log::info("Shop: " + message);
            return;
        }
        say(message);
        // Only cash and gold change a balance in the header, so items and offers need no refresh.
        if (refresh && page == "cash") RefreshCash();
        if (refresh && page == "gold") RefreshGold();
    });
}

// The exposed operations keep a pointer to this shop, so they must not be called after it is gone.
// `i` is captured by value, which gives each button its own pack.
void ShopGrants::expose_grants(engine::Behaviour& owner) {
    for (std::size_t i = 0; i < kOperationNames.size(); ++i)
        owner.expose(std::string(kOperationNames[i]), [this, i] { buy(static_cast<int>(i)); });
}


// The span views a constant array with static lifetime, so callers may keep it.
std::span<const std::string_view> shop_grant_operations() { return kOperationNames; }

bool is_shop_grant(std::string_view operation) {
    for (std::string_view op : kOperationNames)
        if (op == operation) return true;
    return false;
}

// These methods let code call a pack by name. The index is worked out while compiling, so buy()
// gets a valid one.
void ShopGrants::CashBTN1() { buy(pack("CashBTN1")); }
void ShopGrants::CashBTN2() { buy(pack("CashBTN2")); }
void ShopGrants::CashBTN3() { buy(pack("CashBTN3")); }
void ShopGrants::CashBTN4() { buy(pack("CashBTN4")); }
void ShopGrants::GoldBTN1() { buy(pack("GoldBTN1")); }
void ShopGrants::GoldBTN2() { buy(pack("GoldBTN2")); }
void ShopGrants::GoldBTN3() { buy(pack("GoldBTN3")); }
void ShopGrants::GoldBTN4() { buy(pack("GoldBTN4")); }
void ShopGrants::ItemBTN1_Gernade1() { buy(pack("ItemBTN1_Gernade1")); }
void ShopGrants::ItemBTN2_Gernade2() { buy(pack("ItemBTN2_Gernade2")); }
void ShopGrants::ItemBTN3_FirstAid1() { buy(pack("ItemBTN3_FirstAid1")); }
void ShopGrants::ItemBTN4_FirstAid2() { buy(pack("ItemBTN4_FirstAid2")); }
void ShopGrants::OfferBTN1() { buy(pack("OfferBTN1")); }
void ShopGrants::OfferBTN2() { buy(pack("OfferBTN2")); }
void ShopGrants::OfferBTN3() { buy(pack("OfferBTN3")); }
void ShopGrants::OfferBTN4() { buy(pack("OfferBTN4")); }

}  // namespace game
