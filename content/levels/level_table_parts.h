#pragma once
// Readers shared by the level tables (street_level.json, story_level.json): number tuples,
// colours, the "Lighting" section and the "Sounds" list. Each throws game::DataError
// naming the file, the entry and the field.

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/levels/street_level_table.h"
#include "game/common/table_reader.h"

namespace content::tables {

/// A list of fixed-size number tuples, e.g. [[x, z, yaw], ...].
template <std::size_t N>
std::vector<std::array<float, N>> tuples(game::EntryReader& r, std::string_view field, const char* shape) {
    const nlohmann::json& list = r.array(field);
    std::vector<std::array<float, N>> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& v = list[i];
        bool ok = v.is_array() && v.size() == N;
        for (std::size_t k = 0; ok && k < N; ++k) ok = v[k].is_number();
        if (!ok) r.fail(field, "item " + std::to_string(i) + ": expected " + shape + ", got " + v.dump());
        std::array<float, N> a{};
        for (std::size_t k = 0; k < N; ++k)
            a[k] = r.element(field, v[k], "item " + std::to_string(i) + ", part " + std::to_string(k + 1));
        out.push_back(a);
    }
    return out;
}

// Areas stand 80 m apart along x: whatever an area places (props, spawn boxes, camera
// keys) stays within its own slot, or it would stand in the next area or nowhere.
inline constexpr float kAreaReachX = 40.0f;
inline constexpr float kAreaReachBack = -40.0f;   // z, behind the player start
inline constexpr float kAreaReachFront = 160.0f;  // z, past the deepest yard
inline constexpr float kAreaLowest = -10.0f;      // y
inline constexpr float kAreaHighest = 60.0f;
/// Fails `field` when (x, y, z), relative to the area's origin, lies outside the area's slot.
void in_reach(game::EntryReader& r, std::string_view field, float x, float y, float z);
/// [x, z] points, each within the area's slot.
std::vector<engine::Vec2> points(game::EntryReader& r, std::string_view field);
engine::Vec3 colour(game::EntryReader& r, std::string_view field);
std::string label(std::string_view list, std::size_t i);
/// A named object of the top level.
const nlohmann::json& section(const std::string& file, const nlohmann::json& doc, const char* name);
/// Refuses top-level fields outside `known`.
void only_known(const std::string& file, const nlohmann::json& doc, const std::vector<std::string_view>& known);

/// Cars, Barricades, Crates, Barrels, LampPosts and the three spawn-box lists, each within
/// the area's slot; an area needs a spawn box on the ground.
void read_dressing(game::EntryReader& r, AreaDressing& a);
/// A camera flight's keys [t, x, y, z, pitch, yaw]: times rising from 0 to 1, at least two.
std::vector<RunInKey> camera_keys(game::EntryReader& r, std::string_view field);

/// A level table's document: an object holding only the `known` top-level fields.
nlohmann::json level_doc(const std::filesystem::path& file, const std::vector<std::string_view>& known);

/// The "Areas" list, each entry read by `read(reader, entry label)`: one area for each of
/// the five missions from `first` on.
template <class Area, class Read>
std::vector<Area> read_areas(const std::string& file, const nlohmann::json& doc, int first, Read read) {
    if (!doc.contains("Areas") || !doc["Areas"].is_array())
        throw game::DataError(file + ": top level: field \"Areas\": expected a list");
    const nlohmann::json& areas = doc["Areas"];
    bool seen[5] = {};
    std::vector<Area> out;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        game::EntryReader r(file, label("Areas", i), areas[i]);
        Area a = read(r, label("Areas", i));
        if (seen[a.mission - first]) r.fail("Mission", "mission " + std::to_string(a.mission) + " has two areas");
        seen[a.mission - first] = true;
        out.push_back(std::move(a));
    }
    for (int m = 0; m < 5; ++m)
        if (!seen[m])
            throw game::DataError(file + ": top level: field \"Areas\": no area for mission " + std::to_string(m + first));
    return out;
}

LevelLighting read_lighting(const std::string& file, const nlohmann::json& doc);
/// The "Sounds" list; it needs a "Theme" row (the music).
std::vector<StreetSound> read_sounds(const std::string& file, const nlohmann::json& doc);

}  // namespace content::tables
