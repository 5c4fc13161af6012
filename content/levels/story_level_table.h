#pragma once
// The designer table of the story level (data/story_level.json): light and fog, the
// intro and mission music, the scene's sound table, and per area (one per story mission,
// 0 to 4) its walls and dressing, spawn boxes, barrels, and the intro's camera flight with
// the moments its dialogue routines start. Area positions are relative to the area's
// origin, the player start of its mission in data/missions.json, with +Z pointing into the
// area the player faces.

#include <filesystem>
#include <string>
#include <vector>

#include "content/levels/street_level_table.h"
#include "engine/math/math.h"

namespace content {

/// Dialogue routines of each story intro, missions 0 to 4.
inline constexpr int kIntroRoutines[5] = {3, 4, 5, 5, 5};

struct StoryArea : AreaDressing {
    std::string name;
    int mission = 0;
    float half_width = 12.0f;
    float depth = 30.0f;        // to the back wall
    float front = 6.0f;         // room behind the player's start
    float wall_height = 5.0f;
    float walkway_z = 0.0f;     // 0: no walkway (and no ceiling boxes)
    float walkway_height = 5.0f;
    struct Block { float x, z, width, depth, height, yaw; };
    std::vector<Block> blocks;  // solid boxes: beds, cell walls, containers, wagons
    /// Seconds into the intro when the doors (mission 0) or the shutter (mission 2) move.
    float opening_at = 0.0f;
    /// Mission 0: the three zombies that slide into view, [x, z, mark x, mark z].
    std::vector<engine::Vec4> intro_zombies;
    float intro_zombie_rate = 0.6f;  // share of the remaining way per second
    float intro_length = 14.0f;      // seconds
    std::vector<RunInKey> intro_keys;
    std::vector<float> dialogue_at;  // seconds; one per dialogue routine, rising
};

struct StoryLevelTable {
    LevelLighting lighting;
    std::string intro_music;
    std::string mission_music;
    float type_delay = 0.06f;  // the mission title's typewriter
    std::vector<StreetSound> sounds;
    std::vector<StoryArea> areas;  // one per story mission, 0..4 each once
};

/// Reads and checks the table. Throws game::DataError naming the file, the entry and the
/// field of the first problem.
StoryLevelTable load_story_level_table(const std::filesystem::path& file);
/// The same from data_path("story_level.json").
StoryLevelTable load_story_level_table();

}  // namespace content
