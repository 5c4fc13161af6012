#pragma once
// The menus' designer tables: the gun catalogue of the gun screen (the menu sections of data/guns.json),
// the shop's pack buttons (data/shop.json) and the web addresses (data/links.json).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "game/common/shop_grants.h"

namespace content {

struct PaintRow {
    std::string ItemName;
    int ItemPrice = 0;  // gold; paint 0 is free and owned
    engine::Vec3 Colour{0.5f};
};

struct GunCatalogueRow {
    int GunID = 0;
    std::string GunName;  // the same name as the gun's entry in guns.json: paints are keyed by it
    int Price = 0;
    bool IS_Special_GUN = false;
    bool IS_GUN_Purchased = false;
    int MagCap = 0, Damage = 0, FireRate = 0;  // 0..10
    engine::Vec3 Colour{0.2f};
    engine::Vec3 Size{0.06f, 0.12f, 0.5f};  // model body, metres
    std::vector<PaintRow> Paints;
};

// A pack button: page, grant operation (a Shop_manager operation), label and price.
using ShopPackRow = game::ShopProduct;

struct MenuLinks {
    std::string developerPage;
    std::string privacyPolicy;
    /// Where the publisher hosts the cross-promotion descriptor (GeneralCrossPromotion.json).
    /// Empty turns the descriptor's cross-promotion off; plain http only to this machine.
    std::string crossPromotionDescriptor;
};

/// Every gun of the roster (data/guns.json), in gun-number order. Throws game::DataError
/// naming file, entry and field.
std::vector<GunCatalogueRow> load_gun_catalogue(const std::filesystem::path& file);
std::vector<ShopPackRow> load_shop_packs(const std::filesystem::path& file);
MenuLinks load_menu_links(const std::filesystem::path& file);

}  // namespace content
