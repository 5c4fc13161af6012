/*
 * Builds the gun list from JSON and refuses a file that breaks the rules the menus rely on.
 * load_gun_roster() reads the entries in order through read_gun(), then checks what a single entry
 * cannot show: unique names, and gun 0 being owned. gun_roster() keeps the result of the first
 * successful load.
 */
#include "game/common/gun_roster.h"

#include <nlohmann/json.hpp>

#include "game/common/data_path.h"
#include "game/common/table_reader.h"

namespace game {

namespace {

std::string label(std::size_t i) { return "guns[" + std::to_string(i) + "]"; }

RosterGun read_gun(const std::string& file, std::size_t i, const nlohmann::json& obj) {
    // The rig's fields of the entry are the gun table's to check.
    EntryReader r(file, label(i), obj);
    RosterGun g;
    g.slot = r.integer("slot", 0);
    g.name = r.text("name");
    // From here on, errors name the gun as well as its position.
    r.set_entry(label(i) + " \"" + g.name + "\"");
    // Gun numbers are positions in the list, so an entry moved without changing its slot is caught
    // here.
    if (g.slot != static_cast<int>(i))
        r.fail("slot", "is " + std::to_string(g.slot) + ", must equal the position " + std::to_string(i));
    g.colour = r.colour("colour");
    g.size = r.vec3("size", engine::Vec3(0.01f), engine::Vec3(10.0f));
    // Tighter than the range given to vec3(): a side of 3 m passes that call and fails here.
    for (int k = 0; k < 3; ++k)
        if (g.size[k] <= 0.0f || g.size[k] > 2.0f) r.fail("size", "each side must be above 0 and at most 2 m");

    EntryReader m(file, label(i) + " \"" + g.name + "\".menu", r.object("menu"));
    g.shopName = m.text("shopName");
    g.Price = m.integer("Price", 0);
    g.IS_Special_GUN = m.boolean("IS_Special_GUN");
    g.IS_GUN_Purchased = m.boolean("IS_GUN_Purchased");
    g.MagCap = m.integer("MagCap", 0, 10);
    g.Damage = m.integer("Damage", 0, 10);
    g.FireRate = m.integer("FireRate", 0, 10);
    g.tutorial = m.boolean("tutorial");
    const nlohmann::json& packs = m.array("packs");
    for (std::size_t k = 0; k < packs.size(); ++k) {
        // The type is tested first, because get<std::string>() on another JSON type would throw
        // the library's own error without the file and entry.
        if (!packs[k].is_string() || packs[k].get<std::string>().empty())
            m.fail("packs", "item " + std::to_string(k) + " must be the operation of a shop offer");
        g.packs.push_back(packs[k].get<std::string>());
    }
    const nlohmann::json& paints = m.array("Paints");
    // Paint 0 is the default one, so the list may not be empty; the loop below also requires its
    // price to be 0.
    if (paints.empty()) m.fail("Paints", "needs at least the default paint");
    for (std::size_t p = 0; p < paints.size(); ++p) {
        EntryReader pr(file, label(i) + ".menu.Paints[" + std::to_string(p) + "]", paints[p]);
        GunPaint row;
        row.ItemName = pr.text("ItemName");
        row.ItemPrice = pr.integer("ItemPrice", 0);
        row.Colour = pr.colour("Colour");
        pr.finish();
        if (p == 0 && row.ItemPrice != 0) pr.fail("ItemPrice", "the default paint is owned and free");
        g.Paints.push_back(std::move(row));
    }
    m.finish();
    return g;
}

}  // namespace

GunRoster load_gun_roster(const std::filesystem::path& path) {
    const std::string file = path.filename().string();
    const nlohmann::json doc = read_table_file(path);
    EntryReader top(file, "top level", doc);
    const nlohmann::json& list = top.array("guns");
    top.finish();
    if (list.empty()) top.fail("guns", "lists no gun");
    GunRoster out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        out.guns.push_back(read_gun(file, i, list[i]));
        // Compares with the earlier guns only, so the later of two equal names is the one
        // reported. Paints are keyed by name, and two guns sharing one would share those keys.
        for (std::size_t k = 0; k < i; ++k)
            if (out.guns[k].name == out.guns[i].name)
                EntryReader(file, label(i), list[i]).fail("name", "\"" + out.guns[i].name + "\" is taken by " + label(k));
    }
    // Index 0 exists, since an empty list was refused above.
    if (!out.guns[0].IS_GUN_Purchased)
        EntryReader(file, label(0) + ".menu", list[0]["menu"]).fail("IS_GUN_Purchased", "gun 0 is always owned");
    return out;
}

const GunRoster& gun_roster() {
    static const GunRoster roster = load_gun_roster(data_path("guns.json"));
    return roster;
}

}  // namespace game
