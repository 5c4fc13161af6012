#pragma once
// The designer table of the street level (data/street_level.json): light and fog, the
// street's extent, the scene's sound table, the run-in music, and per area (one per
// run-in mission) the yard's dressing, spawn boxes and the run-in camera flight.
// Area positions are relative to the area's origin, the player start of its mission in
// data/missions.json, with +Z pointing into the yard the player faces.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace content {

/// Light and fog of a level.
struct LevelLighting {
    engine::Vec3 sun_euler{50.0f, -30.0f, 0.0f};
    engine::Vec3 sun_color{1.0f};
    float sun_intensity = 1.0f;
    engine::Vec3 ambient{0.3f};
    bool fog = true;
    engine::Vec3 fog_color{0.5f};
    float fog_start = 20.0f;
    float fog_end = 100.0f;
};

struct StreetSound {
    std::string name;  // the audio manager's row name ("Theme", "Gun_Fire", ...)
    std::string clip;  // synthesised sound by name
    float volume = 1.0f;
    bool loop = false;
    bool settings = false;  // follows the sound-effects slider
};

struct RunInKey {
    float t = 0.0f;          // share of the flight, 0..1
    engine::Vec3 position;   // relative to the area's origin
    float pitch = 0.0f;      // degrees, down is positive
    float yaw = 0.0f;        // degrees
};

/// What an area of either level is dressed with and where its zombies come from; x, z from
/// the area's origin.
struct AreaDressing {
    struct Car { float x, z, yaw; };
    struct Barricade { float x, z, yaw, length; };
    std::vector<Car> cars;
    std::vector<Barricade> barricades;
    /// x, stack height, z: the story level stacks that many crates; the street level puts
    /// one crate that many crates up.
    std::vector<engine::Vec3> crates;
    std::vector<engine::Vec2> barrels;
    std::vector<engine::Vec2> lamp_posts;
    std::vector<engine::Vec2> ground_boxes;
    std::vector<engine::Vec2> ceiling_boxes;      // under the walkway
    std::vector<engine::Vec2> underground_boxes;  // below a manhole
};

struct StreetArea : AreaDressing {
    std::string name;
    int mission = 5;
    float yard_half_width = 13.0f;
    float yard_depth = 52.0f;
    float walkway_z = 30.0f;
    float walkway_height = 6.0f;
    float run_in_length = 4.0f;  // seconds
    std::vector<RunInKey> run_in;
};

struct StreetLevelTable {
    LevelLighting lighting;

    float west_x = -40.0f;
    float east_x = 360.0f;
    float road_half_width = 6.0f;
    float pavement_width = 2.5f;
    float block_depth = 14.0f;
    float min_height = 7.0f;
    float max_height = 18.0f;

    std::string run_in_music;
    std::vector<std::string> tracks;  // mission music; the run-in never picks the last one
    std::vector<StreetSound> sounds;
    std::vector<StreetArea> areas;  // one per run-in mission, 5..9 each once
};

/// Reads and checks the table. Throws game::DataError naming the file, the entry and the
/// field of the first problem.
StreetLevelTable load_street_level_table(const std::filesystem::path& file);
/// The same from data_path("street_level.json").
StreetLevelTable load_street_level_table();

}  // namespace content
