#include "content/menu/menu_tables.h"

#include <nlohmann/json.hpp>

#include "game/common/shop_grants.h"
#include "game/common/table_reader.h"

namespace content {

namespace {
constexpr int kGunCount = 14;

std::string label(const char* list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

std::string file_label(const std::filesystem::path& f) { return f.filename().string(); }

engine::Vec3 colour(game::EntryReader& r, const char* field) { return r.colour(field); }
}  // namespace

std::vector<GunCatalogueRow> load_gun_catalogue(const std::filesystem::path& file) {
    const std::string name = file_label(file);
    nlohmann::json doc = game::read_table_file(file);
    game::EntryReader top(name, "(top)", doc);
    const nlohmann::json& list = top.array("guns");
    top.finish();
    if (static_cast<int>(list.size()) != kGunCount)
        top.fail("guns", "must list the " + std::to_string(kGunCount) + " guns 0 to 13, has " +
                             std::to_string(list.size()));
    std::vector<GunCatalogueRow> rows;
    for (std::size_t i = 0; i < list.size(); ++i) {
        game::EntryReader r(name, label("guns", i), list[i]);
        GunCatalogueRow g;
        g.GunName = r.text("GunName");
        r.set_entry(label("guns", i) + " \"" + g.GunName + "\"");
        g.GunID = r.integer("GunID");
        if (g.GunID != static_cast<int>(i))
            r.fail("GunID", "is " + std::to_string(g.GunID) + " at position " + std::to_string(i));
        g.Price = r.integer("Price", 0);
        g.IS_Special_GUN = r.boolean("IS_Special_GUN");
        g.IS_GUN_Purchased = r.boolean("IS_GUN_Purchased");
        g.MagCap = r.integer("MagCap", 0, 10);
        g.Damage = r.integer("Damage", 0, 10);
        g.FireRate = r.integer("FireRate", 0, 10);
        g.Colour = colour(r, "Colour");
        g.Size = r.vec3("Size", engine::Vec3(0.01f), engine::Vec3(10.0f));
        for (int k = 0; k < 3; ++k)
            if (g.Size[k] <= 0.0f || g.Size[k] > 2.0f) r.fail("Size", "each side must be above 0 and at most 2 m");
        const nlohmann::json& paints = r.array("Paints");
        if (paints.empty()) r.fail("Paints", "needs at least the default paint");
        for (std::size_t p = 0; p < paints.size(); ++p) {
            game::EntryReader pr(name, label("guns", i) + ".Paints[" + std::to_string(p) + "]", paints[p]);
            PaintRow row;
            row.ItemName = pr.text("ItemName");
            row.ItemPrice = pr.integer("ItemPrice", 0);
            row.Colour = colour(pr, "Colour");
            pr.finish();
            if (p == 0 && row.ItemPrice != 0) pr.fail("ItemPrice", "the default paint is owned and free");
            g.Paints.push_back(std::move(row));
        }
        r.finish();
        rows.push_back(std::move(g));
    }
    if (!rows[0].IS_GUN_Purchased)
        game::EntryReader(name, "guns[0]", list[0]).fail("IS_GUN_Purchased", "gun 0 is always owned");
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
    for (const auto& [field, url] : {std::pair{"developerPage", l.developerPage}, {"privacyPolicy", l.privacyPolicy}})
        if (url.rfind("https://", 0) != 0) r.fail(field, "must be an https:// address");
    // The descriptor names the files the game downloads and shows: only over https, or
    // from a server on this machine (development, tests).
    const std::string& cp = l.crossPromotionDescriptor;
    if (!cp.empty() && cp.rfind("https://", 0) != 0 && cp.rfind("http://127.0.0.1:", 0) != 0 &&
        cp.rfind("http://localhost:", 0) != 0)
        r.fail("crossPromotionDescriptor", "must be an https:// address, or http:// on this machine");
    return l;
}

}  // namespace content
