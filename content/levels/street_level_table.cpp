/*
 * Loads and checks the street level's table, and holds the readers that the story level's loader
 * uses too. Each loader gets its document from level_doc, which settles the top-level field names,
 * then passes sections to readers that check values as they copy them out. Area entries go through
 * a read_area of the level's own, which calls read_dressing and camera_keys for the common parts.
 * Positions stay relative to the area's start throughout; the level builder adds the origin later.
 */
#include "content/levels/street_level_table.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <array>
#include <string_view>

#include "game/common/data_path.h"
#include "content/levels/level_table_parts.h"
#include "game/common/table_reader.h"

namespace content {

using game::EntryReader;
using nlohmann::json;

namespace tables {

// The limits themselves are allowed, so x 40 passes and 40.5 fails. Areas stand 80 m apart, so 40
// m to either side reaches the midpoint between two neighbours.
void in_reach(EntryReader& r, std::string_view field, float x, float y, float z) {
    if (std::abs(x) > kAreaReachX || z < kAreaReachBack || z > kAreaReachFront || y < kAreaLowest || y > kAreaHighest)
        r.fail(field, "a position (" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) +
                          ") lies outside the area (x within 40 m of its start, z -40 .. 160, y -10 .. 60)");
}

// The second number is z but lands in Vec2's y: [3, 12] becomes x 3, y 12, meaning 12 m into the
// area. Code that uses these points has to read y as depth, not height.
std::vector<engine::Vec2> points(EntryReader& r, std::string_view field) {
    std::vector<engine::Vec2> out;
    for (auto& a : tuples<2>(r, field, "[x, z]")) {
        in_reach(r, field, a[0], 0.0f, a[1]);
        out.emplace_back(a[0], a[1]);
    }
    return out;
}

engine::Vec3 colour(EntryReader& r, std::string_view field) { return r.colour(field); }

// Builds the entry name used in error messages: "Sounds" and 2 give "Sounds[2]", counted from 0.
std::string label(std::string_view list, std::size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

// The result refers into doc, so doc must outlive it and whatever reads from it.
const json& section(const std::string& file, const json& doc, const char* name) {
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_object())
        throw game::DataError(file + ": top level: field \"" + name + "\": " +
                              (it == doc.end() ? "missing" : "expected an object"));
    return *it;
}

// Catches misspelt section names, which would otherwise be passed over without a word. It stops at
// the first unknown key.
void only_known(const std::string& file, const json& doc, const std::vector<std::string_view>& known) {
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            throw game::DataError(file + ": top level: field \"" + it.key() + "\": unknown field");
}

// Cars, barricades and crates are appended while the point lists are replaced, so this expects a
// freshly made area. Both levels call it after reading the area's sizes and before checking the
// spawn boxes against them.
void read_dressing(EntryReader& r, AreaDressing& a) {
    for (auto& c : tuples<3>(r, "Cars", "[x, z, yaw]")) {
        in_reach(r, "Cars", c[0], 0.0f, c[1]);
        a.cars.push_back({c[0], c[1], c[2]});
    }
    for (auto& b : tuples<4>(r, "Barricades", "[x, z, yaw, length]")) {
        if (b[3] <= 0.0f || b[3] > 80.0f) r.fail("Barricades", "a barricade's length must be above 0 and at most 80");
        in_reach(r, "Barricades", b[0], 0.0f, b[1]);
        a.barricades.push_back({b[0], b[1], b[2], b[3]});
    }
    // Height sits in the middle here, so z is the third number, not the second as in the rows
    // above. It counts crates rather than metres and is therefore kept out of the reach check: [4,
    // 1, 12] is a crate one up in its stack at x 4, z 12.
    for (auto& c : tuples<3>(r, "Crates", "[x, stack height, z]")) {
        if (c[1] < 0.0f || c[1] > 10.0f) r.fail("Crates", "a stack height must be 0 .. 10");
        in_reach(r, "Crates", c[0], 0.0f, c[2]);
        a.crates.emplace_back(c[0], c[1], c[2]);
    }
    a.barrels = points(r, "Barrels");
    a.lamp_posts = points(r, "LampPosts");
    a.ground_boxes = points(r, "GroundBoxes");
    a.ceiling_boxes = points(r, "CeilingBoxes");
    a.underground_boxes = points(r, "UnderGroundBoxes");
    // The spawner needs a box on the ground to fall back on.
    if (a.ground_boxes.empty()) r.fail("GroundBoxes", "needs at least one spawn box on the ground");
}

// Key times are fractions of the flight, whose length in seconds is a separate field. Each must be
// greater than the one before, so 0, 0.4, 1 passes and 0, 0.4, 0.4, 1 fails.
std::vector<RunInKey> camera_keys(EntryReader& r, std::string_view field) {
    std::vector<RunInKey> keys;
    float last = -1.0f;
    for (auto& k : tuples<6>(r, field, "[t, x, y, z, pitch, yaw]")) {
        if (k[0] <= last || k[0] < 0.0f || k[0] > 1.0f) r.fail(field, "key times must rise from 0 to 1");
        last = k[0];
        in_reach(r, field, k[1], k[2], k[3]);
        keys.push_back({k[0], engine::Vec3(k[1], k[2], k[3]), k[4], k[5]});
    }
    // The size test must come first, since front and back need a key to look at. Exact comparison
    // works because 0 and 1 have exact float values; a flight ending at 0.99 is refused.
    if (keys.size() < 2 || keys.front().t != 0.0f || keys.back().t != 1.0f)
        r.fail(field, "needs at least two keys, the first at 0 and the last at 1");
    return keys;
}

json level_doc(const std::filesystem::path& file, const std::vector<std::string_view>& known) {
    const std::string name = file.filename().string();
    json doc = game::read_table_file(file);
    // This has to precede only_known, which asks for keys: on a list, the JSON library would throw
    // an error of its own instead of a DataError naming the file.
    if (!doc.is_object()) throw game::DataError(name + ": top level: expected an object");
    only_known(name, doc, known);
    return doc;
}

LevelLighting read_lighting(const std::string& name, const json& doc) {
    LevelLighting t;
    EntryReader light(name, "Lighting", section(name, doc, "Lighting"));
    t.sun_euler = light.vec3("SunEuler", engine::Vec3(-360.0f), engine::Vec3(360.0f));
    t.sun_color = colour(light, "SunColor");
    t.sun_intensity = light.number("SunIntensity", 0.0f, 4.0f);
    t.ambient = colour(light, "Ambient");
    t.fog = light.boolean("Fog");
    t.fog_color = colour(light, "FogColor");
    t.fog_start = light.number("FogStart", 0.0f, 10000.0f);
    t.fog_end = light.number("FogEnd", 0.0f, 10000.0f);
    // Equal distances fail too, and the rule holds even when Fog is false.
    if (t.fog_end <= t.fog_start) light.fail("FogEnd", "must be beyond FogStart");
    light.finish();
    return t;
}

std::vector<StreetSound> read_sounds(const std::string& name, const json& doc) {
    // Looking up a missing key with [] on a const json is undefined, so contains has to be asked
    // first.
    if (!doc.contains("Sounds") || !doc["Sounds"].is_array())
        throw game::DataError(name + ": top level: field \"Sounds\": expected a list");
    const json& sounds = doc["Sounds"];
    std::vector<StreetSound> out;
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        EntryReader r(name, label("Sounds", i), sounds[i]);
        StreetSound s;
        s.name = r.text("Name");
        // Until this point an error says only "Sounds[2]"; from here on it also gives the sound's
        // name.
        r.set_entry(label("Sounds", i) + " \"" + s.name + "\"");
        s.clip = r.text("Clip");
        s.volume = r.number("Volume", 0.0f, 1.0f);
        s.loop = r.boolean("Loop");
        s.settings = r.boolean("Settings");
        r.finish();
        out.push_back(std::move(s));
    }
    // none_of is true for an empty list, so a table without sounds is refused here as well. The
    // match is exact, so "theme" does not count.
    if (std::none_of(out.begin(), out.end(), [](const StreetSound& s) { return s.name == "Theme"; }))
        throw game::DataError(name + ": top level: field \"Sounds\": needs a row named \"Theme\" (the music)");
    return out;
}

}  // namespace tables

namespace {

using tables::in_reach;
using tables::label;
using tables::points;
using tables::tuples;

StreetArea read_area(EntryReader& r, const std::string& entry) {
    StreetArea a;
    a.name = r.text("Name");
    r.set_entry(entry + " \"" + a.name + "\"");
    // run_in_flag subtracts 4 from this number, so 5 to 9 give the flags "RLV1" to "RLV5".
    a.mission = r.integer("Mission", 5, 9);
    a.yard_half_width = r.number("YardHalfWidth", 4.0f, 30.0f);
    a.yard_depth = r.number("YardDepth", 10.0f, 120.0f);
    // The lower limit of 4 means each yard has a walkway; the story level's 0 for none is not
    // accepted here.
    a.walkway_z = r.number("WalkwayZ", 4.0f, 120.0f);
    if (a.walkway_z >= a.yard_depth) r.fail("WalkwayZ", "must lie inside the yard (below YardDepth)");
    a.walkway_height = r.number("WalkwayHeight", 3.0f, 20.0f);
    tables::read_dressing(r, a);
    // Edges count as inside, unlike in the story level's check: with YardDepth 40, z 0 and z 40
    // both pass, while anything behind the start fails.
    for (auto& p : a.ground_boxes)
        if (std::abs(p.x) > a.yard_half_width || p.y < 0.0f || p.y > a.yard_depth)
            r.fail("GroundBoxes", "a spawn box lies outside the yard");

    a.run_in_length = r.number("RunInLength", 1.0f, 20.0f);
    a.run_in = tables::camera_keys(r, "RunInKeys");
    r.finish();
    return a;
}

}  // namespace

StreetLevelTable load_street_level_table(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const json doc = tables::level_doc(file, {"Lighting", "Street", "Music", "Sounds", "Areas"});
    StreetLevelTable t;
    t.lighting = tables::read_lighting(name, doc);

    EntryReader street(name, "Street", tables::section(name, doc, "Street"));
    t.west_x = street.number("WestX");
    t.east_x = street.number("EastX");
    // The avenue's length is east minus west, and the building rows are laid from west until they
    // reach east, so the order matters.
    if (t.east_x <= t.west_x) street.fail("EastX", "must be east of WestX");
    t.road_half_width = street.number("RoadHalfWidth", 2.0f, 20.0f);
    t.pavement_width = street.number("PavementWidth", 0.5f, 10.0f);
    t.block_depth = street.number("BlockDepth", 4.0f, 40.0f);
    t.min_height = street.number("MinHeight", 3.0f, 100.0f);
    t.max_height = street.number("MaxHeight", 3.0f, 100.0f);
    // Equal heights are allowed and make the rows level. Otherwise each building takes a height
    // between the two: 9 and 21 with a hash of 0.5 give 15.
    if (t.max_height < t.min_height) street.fail("MaxHeight", "must not be below MinHeight");
    street.finish();

    EntryReader music(name, "Music", tables::section(name, doc, "Music"));
    t.run_in_music = music.text("RunIn");
    const json& tracks = music.array("Tracks");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // The type test comes before get, which would throw the JSON library's own error on a
        // number and lose the field and item from the message.
        if (!tracks[i].is_string() || tracks[i].get<std::string>().empty())
            music.fail("Tracks", "item " + std::to_string(i) + ": expected a sound name");
        t.tracks.push_back(tracks[i].get<std::string>());
    }
    // The run-in never picks the last track, so one track alone is the only one that ever plays;
    // an empty list would leave the mission silent.
    if (t.tracks.empty()) music.fail("Tracks", "needs at least one track");
    music.finish();

    t.sounds = tables::read_sounds(name, doc);

    t.areas = tables::read_areas<StreetArea>(name, doc, 5, read_area);
    return t;
}

StreetLevelTable load_street_level_table() { return load_street_level_table(game::data_path("street_level.json")); }

}  // namespace content
