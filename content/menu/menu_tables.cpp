/*
 * Turns the designer tables into the plain rows and addresses that the menu builders read. Guns
 * are copied field by field from the shared roster and packs come straight from the shared shop
 * loader, so only the links are parsed and checked here.
 */
#include "content/menu/menu_tables.h"

#include <nlohmann/json.hpp>

#include "game/common/gun_roster.h"
#include "game/common/shop_grants.h"
#include "game/common/table_reader.h"

namespace content {

namespace {
std::string file_label(const std::filesystem::path& f) { return f.filename().string(); }
}  // namespace

std::vector<GunCatalogueRow> load_gun_catalogue(const std::filesystem::path& file) {
    std::vector<GunCatalogueRow> rows;
    for (const game::RosterGun& g : game::load_gun_roster(file).guns) {
        GunCatalogueRow row;
        // The number comes from the roster slot, not from the position in this loop.
        row.GunID = g.slot;
        row.GunName = g.name;
        row.Price = g.Price;
        row.IS_Special_GUN = g.IS_Special_GUN;
        row.IS_GUN_Purchased = g.IS_GUN_Purchased;
        row.MagCap = g.MagCap;
        row.Damage = g.Damage;
        row.FireRate = g.FireRate;
        row.Colour = g.colour;
        row.Size = g.size;
        for (const game::GunPaint& p : g.Paints) row.Paints.push_back({p.ItemName, p.ItemPrice, p.Colour});
        // The row is declared afresh on each pass, so moving it out cannot leave one gun's paints
        // on the next.
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ShopPackRow> load_shop_packs(const std::filesystem::path& file) { return game::load_shop_products(file); }

MenuLinks load_menu_links(const std::filesystem::path& file) {
    const std::string name = file_label(file);
    nlohmann::json doc = game::read_table_file(file);
    game::EntryReader r(name, "(top)", doc);
    MenuLinks l;
    l.developerPage = r.text("developerPage");
    l.privacyPolicy = r.text("privacyPolicy");
    l.crossPromotionDescriptor = r.text("crossPromotionDescriptor", true);
    r.finish();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test,
    // and an empty address fails it.
    for (const auto& [field, url] : {std::pair{"developerPage", l.developerPage}, {"privacyPolicy", l.privacyPolicy}})
        if (url.rfind("https://", 0) != 0) r.fail(field, "must be an https:// address");
    // The descriptor names the files the game downloads and shows: only over https, or
    // from a server on this machine (development, tests).
    const std::string& cp = l.crossPromotionDescriptor;
    // An empty descriptor passes. The colon closing both local prefixes makes a port compulsory
    // and excludes longer host names that begin alike.
    if (!cp.empty() && cp.rfind("https://", 0) != 0 && cp.rfind("http://127.0.0.1:", 0) != 0 &&
        cp.rfind("http://localhost:", 0) != 0)
        r.fail("crossPromotionDescriptor", "must be an https:// address, or http:// on this machine");
    return l;
}

}  // namespace content
