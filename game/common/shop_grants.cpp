#include "game/common/shop_grants.h"

#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/platform/prefs.h"
#include "game/common/profile_keys.h"

namespace game {

namespace {

enum class Refresh { None, Cash, Gold };

constexpr int kAssaultGuns[] = {3, 5, 7, 11};
constexpr int kMarksmanGuns[] = {4, 6, 8, 9, 10};
constexpr int kAllGuns[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};  // every gun past the three free ones

struct Pack {
    std::string_view operation;
    std::string_view add_key;  // increased by `amount`; empty for offers
    int amount = 0;
    std::span<const int> guns{};  // unlocked in this order
    bool remove_ads = false;      // after the guns
    Refresh refresh = Refresh::None;
};

namespace keys = game::profile;

constexpr std::array<Pack, 16> kPacks{{
    {"CashBTN1", keys::kPlayerCash, 10000, {}, false, Refresh::Cash},
    {"CashBTN2", keys::kPlayerCash, 25000, {}, false, Refresh::Cash},
    {"CashBTN3", keys::kPlayerCash, 60000, {}, false, Refresh::Cash},
    {"CashBTN4", keys::kPlayerCash, 110000, {}, false, Refresh::Cash},
    {"GoldBTN1", keys::kPlayerGold, 100, {}, false, Refresh::Gold},
    {"GoldBTN2", keys::kPlayerGold, 300, {}, false, Refresh::Gold},
    {"GoldBTN3", keys::kPlayerGold, 1100, {}, false, Refresh::Gold},
    {"GoldBTN4", keys::kPlayerGold, 2200, {}, false, Refresh::Gold},
    {"ItemBTN1_Gernade1", keys::kPlayerGernades, 3},
    {"ItemBTN2_Gernade2", keys::kPlayerGernades, 5},
    {"ItemBTN3_FirstAid1", keys::kPlayerHeals, 1},
    {"ItemBTN4_FirstAid2", keys::kPlayerHeals, 2},
    {"OfferBTN1", {}, 0, {}, true},
    {"OfferBTN2", {}, 0, kAssaultGuns},
    {"OfferBTN3", {}, 0, kMarksmanGuns},
    {"OfferBTN4", {}, 0, kAllGuns, true},
}};

constexpr std::array<std::string_view, kPacks.size()> operation_names() {
    std::array<std::string_view, kPacks.size()> names{};
    for (std::size_t i = 0; i < kPacks.size(); ++i) names[i] = kPacks[i].operation;
    return names;
}
constexpr std::array<std::string_view, kPacks.size()> kOperationNames = operation_names();

// The table row of an operation, found while compiling: a misspelt name does not build.
consteval int pack(std::string_view operation) {
    for (std::size_t i = 0; i < kPacks.size(); ++i)
        if (kPacks[i].operation == operation) return static_cast<int>(i);
    throw "no such shop grant";
}

}  // namespace

std::span<const std::string_view> shop_grant_operations() { return kOperationNames; }

bool is_shop_grant(std::string_view operation) {
    for (std::string_view op : kOperationNames)
        if (op == operation) return true;
    return false;
}

void ShopGrants::grant(int pack) {
    const Pack& p = kPacks[static_cast<std::size_t>(pack)];
    // A pack is one transaction: an offer never lands with half its guns. Adds saturate.
    engine::Prefs::Transaction t;
    if (!p.add_key.empty()) profile::add_amount(p.add_key, p.amount);
    for (int gun : p.guns) profile::unlock_gun(gun);
    if (p.remove_ads) profile::set_int(profile::kPlayerIAPRemoveAds, 1);
    t.commit();
    if (p.refresh == Refresh::Cash) RefreshCash();
    if (p.refresh == Refresh::Gold) RefreshGold();
}

void ShopGrants::expose_grants(engine::Behaviour& owner) {
    for (std::size_t i = 0; i < kPacks.size(); ++i)
        owner.expose(std::string(kPacks[i].operation), [this, i] { grant(static_cast<int>(i)); });
}

void ShopGrants::CashBTN1() { grant(pack("CashBTN1")); }
void ShopGrants::CashBTN2() { grant(pack("CashBTN2")); }
void ShopGrants::CashBTN3() { grant(pack("CashBTN3")); }
void ShopGrants::CashBTN4() { grant(pack("CashBTN4")); }
void ShopGrants::GoldBTN1() { grant(pack("GoldBTN1")); }
void ShopGrants::GoldBTN2() { grant(pack("GoldBTN2")); }
void ShopGrants::GoldBTN3() { grant(pack("GoldBTN3")); }
void ShopGrants::GoldBTN4() { grant(pack("GoldBTN4")); }
void ShopGrants::ItemBTN1_Gernade1() { grant(pack("ItemBTN1_Gernade1")); }
void ShopGrants::ItemBTN2_Gernade2() { grant(pack("ItemBTN2_Gernade2")); }
void ShopGrants::ItemBTN3_FirstAid1() { grant(pack("ItemBTN3_FirstAid1")); }
void ShopGrants::ItemBTN4_FirstAid2() { grant(pack("ItemBTN4_FirstAid2")); }
void ShopGrants::OfferBTN1() { grant(pack("OfferBTN1")); }
void ShopGrants::OfferBTN2() { grant(pack("OfferBTN2")); }
void ShopGrants::OfferBTN3() { grant(pack("OfferBTN3")); }
void ShopGrants::OfferBTN4() { grant(pack("OfferBTN4")); }

}  // namespace game
