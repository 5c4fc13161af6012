#pragma once
// The packs and offers that both shops sell (the menu shop and the in-mission one): one
// table of products and prices (data/shop.json), one set of grants. A pack is paid for
// through the store (sdk/store); its grant runs only for a completed purchase, together
// with the record of that purchase id in one profile transaction, so a purchase is
// granted once whatever stops the game between the store and the grant.

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "game/common/gun_roster.h"

namespace engine {
class Behaviour;
class Text;
}  // namespace engine

namespace game {

/// Every grant operation name, in the shops' order (cash, gold, items, offers).
std::span<const std::string_view> shop_grant_operations();
bool is_shop_grant(std::string_view operation);

struct ShopProduct {
    std::string page;       // "cash", "gold", "offers", "items"
    std::string operation;  // the grant, also the store's product id
    std::string label;      // an offer's "{guns}" is filled with its guns' shop names
    std::string price;      // as the store shows it
    std::string icon;       // "icon/NAME" drawn on the pack's button, "" none
    bool non_consumable = false;  // the offers: owned, restorable
    // What the grant gives.
    std::string adds;       // the profile key a cash, gold or item pack increases
    int amount = 0;
    std::vector<int> guns;  // an offer's guns, unlocked in gun-number order
    bool remove_ads = false;
};

/// Reads the product table. Every grant must be listed once with a price; an offer's guns
/// come from the roster (the guns that name it, or every gun the tutorial does not hand
/// over). Throws game::DataError naming the file and the entry.
std::vector<ShopProduct> load_shop_products(const std::filesystem::path& file, const GunRoster& roster = gun_roster());
/// data/shop.json, read once.
const std::vector<ShopProduct>& shop_products();
const ShopProduct* find_shop_product(std::string_view operation);

enum class StoreGrant { Granted, AlreadyGranted, RecordUnreadable, NotSaved };
/// The grant of a completed purchase and the record of its id, in one profile
/// transaction: both are kept or neither. A purchase id already recorded grants nothing.
/// `why` says what went wrong for the last two results.
StoreGrant grant_store_purchase(const std::string& purchase_id, std::string_view operation, std::string* why);

/// At start: hands the products to the store, then grants each purchase the store
/// completed that the game never granted (it stopped in between), and finishes it.
void resume_store_purchases();
/// The settings' restore: the owned non-consumables are granted again where this
/// profile has no record of them. `done` gets the message for the player.
void restore_store_purchases(std::function<void(const std::string& message)> done);

class ShopGrants {
  public:
    virtual ~ShopGrants() = default;

    /// Where the shop tells the player how a purchase ended.
    engine::Ref<engine::Text> PurchaseMessage;

    void CashBTN1();
    void CashBTN2();
    void CashBTN3();
    void CashBTN4();
    void GoldBTN1();
    void GoldBTN2();
    void GoldBTN3();
    void GoldBTN4();
    void ItemBTN1_Gernade1();
    void ItemBTN2_Gernade2();
    void ItemBTN3_FirstAid1();
    void ItemBTN4_FirstAid2();
    void OfferBTN1();
    void OfferBTN2();
    void OfferBTN3();
    void OfferBTN4();

  protected:
    /// Makes every purchase a named operation of `owner`, for the pack buttons.
    void expose_grants(engine::Behaviour& owner);
    /// The header shows the balance a cash or gold grant just changed.
    virtual void RefreshCash() = 0;
    virtual void RefreshGold() = 0;

  private:
    void buy(int pack);
    void say(const std::string& message);
    // The store answers later; a shop gone by then is not touched.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game
