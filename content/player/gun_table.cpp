/*
 * Turns the gun table's JSON into GunStats and gives up on the whole table at the first bad value.
 * load_gun_table opens the document, read_gun checks one entry at a time through an EntryReader,
 * and read_kind maps the kind word to the enum. The order of entries matters, since GunTable::slot
 * finds a gun by its position. gun_table keeps one loaded table for the whole program.
 */
#include "content/player/gun_table.h"

#include <nlohmann/json.hpp>

#include "game/common/data_path.h"
#include "game/common/table_reader.h"

namespace content {

namespace {

GunKind read_kind(game::EntryReader& r) {
    const std::string k = r.text("kind");
    if (k == "gun") return GunKind::Gun;
    if (k == "knife") return GunKind::Knife;
    if (k == "crossbow") return GunKind::Crossbow;
    if (k == "launcher") return GunKind::Launcher;
    // fail throws, so no value has to be returned for an unknown word.
    r.fail("kind", "is \"" + k + "\", must be gun, knife, crossbow or launcher");
}

GunStats read_gun(const std::string& file, std::size_t i, const nlohmann::json& obj) {
    game::EntryReader r(file, "guns[" + std::to_string(i) + "]", obj);
    GunStats g;
    g.slot = r.integer("slot", 0);
    g.name = r.text("name");
    // The name is known from here on, so later errors carry it beside the index.
    r.set_entry("guns[" + std::to_string(i) + "] \"" + g.name + "\"");
    // Lookups go by position, so an entry inserted without renumbering is refused: slot 4 at
    // position 3 fails here.
    if (g.slot != static_cast<int>(i)) r.fail("slot", "is " + std::to_string(g.slot) + ", must equal the position " + std::to_string(i));
    g.kind = read_kind(r);
    g.colour = r.vec3("colour");
    g.size = r.vec3("size");
    if (g.size.x <= 0 || g.size.y <= 0 || g.size.z <= 0) r.fail("size", "every edge must be above 0");
    g.damage = r.number("damage", 0.0f, 100000.0f);
    g.range = r.number("range", 0.5f, 1000.0f);
    g.spreadNormal = r.number("spreadNormal", 0.0f, 1.0f);
    g.spreadAim = r.number("spreadAim", 0.0f, 1.0f);
    g.force = r.number("force", 0.0f, 100000.0f);
    g.projectiles = r.integer("projectiles", 1, 32);
    g.magazine = r.integer("magazine", 0, 1000);
    g.reserve = r.integer("reserve", 0, 100000);
    // The range above lets 0 through for the knife alone; the other kinds need at least one round.
    if (g.kind != GunKind::Knife && g.magazine < 1) r.fail("magazine", "must be at least 1 for a weapon that loads");
    g.fireClip = r.number("fireClip", 0.01f, 10.0f);
    g.fireAnimSpeed = r.number("fireAnimSpeed", 0.01f, 10.0f);
    g.reloadClip = r.number("reloadClip", 0.01f, 10.0f);
    g.readyClip = r.number("readyClip", 0.01f, 10.0f);
    g.shellejectdelay = r.number("shellejectdelay", 0.0f, 5.0f);
    g.sniper = r.boolean("sniper");
    g.casings = r.boolean("casings");
    g.aimFOV = r.number("aimFOV", 5.0f, 120.0f);
    g.weaponaimFOV = r.number("weaponaimFOV", 5.0f, 120.0f);
    g.normalposition = r.vec3("normalposition");
    g.aimposition = r.vec3("aimposition");
    g.runposition = r.vec3("runposition");
    g.retractPos = r.vec3("retractPos");
    g.runXrotation = r.number("runXrotation", -90.0f, 90.0f);
    g.runYrotation = r.number("runYrotation", -90.0f, 90.0f);
    (void)r.object("menu");  // the menus' part, checked by game::load_gun_roster
    r.finish();
    return g;
}

}  // namespace

GunTable load_gun_table(const std::filesystem::path& path) {
    const std::string file = path.filename().string();
    const nlohmann::json doc = game::read_table_file(path);
    game::EntryReader top(file, "top level", doc);
    const nlohmann::json& guns = top.array("guns");
    top.finish();
    GunTable out;
    out.file = file;
    for (std::size_t i = 0; i < guns.size(); ++i) out.guns.push_back(read_gun(file, i, guns[i]));
    // An empty array passes the loop untouched, so it is refused here and a returned table has at
    // least slot 0.
    if (out.guns.empty()) top.fail("guns", "lists no gun");
    return out;
}

const GunTable& gun_table() {
    // Loaded by the first call, which is where a bad file throws. A throw leaves the static unset,
    // so the next call reads the file again.
    static const GunTable t = load_gun_table(game::data_path("guns.json"));
    return t;
}

}  // namespace content
