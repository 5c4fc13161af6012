/*
 * Turns the story level's JSON into a StoryLevelTable and rejects bad data on the way, so the
 * builder works from values already checked. The loader takes the top-level sections in a fixed
 * order and reads each area through read_area, which shares its dressing, camera-key and reach
 * checks with the street level through the tables namespace. Within an area the mission and the
 * wall sizes come first, because later checks measure against them.
 */
#include "content/levels/story_level_table.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "content/levels/level_table_parts.h"
#include "game/common/data_path.h"
#include "game/common/table_reader.h"

namespace content {

using game::EntryReader;
using nlohmann::json;
using tables::label;
using tables::points;
using tables::tuples;

namespace {

void inside(EntryReader& r, std::string_view field, const std::vector<engine::Vec2>& pts, const StoryArea& a) {
    for (auto& p : pts)
        if (std::abs(p.x) >= a.half_width || p.y <= -a.front || p.y >= a.depth)
            r.fail(field, "a spawn box lies outside the area's walls");
}

StoryArea read_area(EntryReader& r, const std::string& entry) {
    StoryArea a;
    a.name = r.text("Name");
    // The name is read first so that errors in later fields can give it along with the entry.
    r.set_entry(entry + " \"" + a.name + "\"");
    a.mission = r.integer("Mission", 0, 4);
    a.half_width = r.number("HalfWidth", 4.0f, 35.0f);  // areas stand 80 m apart
    a.depth = r.number("Depth", 8.0f, 80.0f);
    a.front = r.number("Front", 2.0f, 20.0f);
    a.wall_height = r.number("WallHeight", 1.0f, 30.0f);
    // Depth is at least 8, so 0, which stands for no walkway, passes the check below.
    a.walkway_z = r.number("WalkwayZ", 0.0f, 80.0f);
    if (a.walkway_z >= a.depth) r.fail("WalkwayZ", "must lie inside the area (below Depth)");
    a.walkway_height = r.number("WalkwayHeight", 3.0f, 20.0f);
    for (auto& b : tuples<6>(r, "Blocks", "[x, z, width, depth, height, yaw]")) {
        if (b[2] <= 0.0f || b[3] <= 0.0f || b[4] <= 0.0f || b[2] > 80.0f || b[3] > 80.0f || b[4] > 60.0f)
            r.fail("Blocks", "a block's sizes must be above 0 (at most 80 wide and deep, 60 high)");
        tables::in_reach(r, "Blocks", b[0], 0.0f, b[1]);
        a.blocks.push_back({b[0], b[1], b[2], b[3], b[4], b[5]});
    }
    tables::read_dressing(r, a);
    inside(r, "GroundBoxes", a.ground_boxes, a);
    inside(r, "UnderGroundBoxes", a.underground_boxes, a);
    if (!a.ceiling_boxes.empty() && a.walkway_z == 0.0f)
        r.fail("CeilingBoxes", "ceiling boxes hang under the walkway; this area has none (WalkwayZ 0)");

    a.opening_at = r.number("OpeningAt", 0.0f, 60.0f);
    for (auto& z : tuples<4>(r, "IntroZombies", "[x, z, mark x, mark z]")) {
        tables::in_reach(r, "IntroZombies", z[0], 0.0f, z[1]);
        tables::in_reach(r, "IntroZombies", z[2], 0.0f, z[3]);
        a.intro_zombies.emplace_back(z[0], z[1], z[2], z[3]);
    }
    // Mission 0's intro slides exactly three zombies; the others have none to slide.
    if (a.intro_zombies.size() != (a.mission == 0 ? 3u : 0u))
        r.fail("IntroZombies", a.mission == 0 ? "mission 0's intro needs three zombies" : "only mission 0's intro has zombies");
    a.intro_zombie_rate = r.number("IntroZombieRate", 0.0f, 10.0f);

    a.intro_length = r.number("IntroLength", 2.0f, 60.0f);
    a.intro_keys = tables::camera_keys(r, "IntroKeys");
    const json& at = r.array("DialogueAt");
    // The range check on Mission keeps this index inside the five-entry array; mission 1, for one,
    // wants four times.
    const int want = kIntroRoutines[a.mission];
    if (static_cast<int>(at.size()) != want)
        r.fail("DialogueAt", "mission " + std::to_string(a.mission) + "'s intro has " + std::to_string(want) +
                                 " dialogue routines, got " + std::to_string(at.size()));
    // Starting below zero lets the first routine begin at 0. With IntroLength 14, times 0, 5, 9
    // pass, while 0, 5, 5 or a last time of 14 fail.
    float last = -1.0f;
    for (std::size_t i = 0; i < at.size(); ++i) {
        const float t = r.element("DialogueAt", at[i], "item " + std::to_string(i));
        // The last routine ends the intro, so it has to come last on the flight's time line.
        if (t <= last || t < 0.0f || t >= a.intro_length)
            r.fail("DialogueAt", "times must rise and stay within IntroLength");
        last = t;
        a.dialogue_at.push_back(t);
    }
    r.finish();
    return a;
}

}  // namespace

StoryLevelTable load_story_level_table(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const json doc = tables::level_doc(file, {"Lighting", "Music", "Intro", "Sounds", "Areas"});
    StoryLevelTable t;
    t.lighting = tables::read_lighting(name, doc);

    EntryReader music(name, "Music", tables::section(name, doc, "Music"));
    t.intro_music = music.text("Intro");
    t.mission_music = music.text("Mission");
    music.finish();

    EntryReader intro(name, "Intro", tables::section(name, doc, "Intro"));
    t.type_delay = intro.number("TitleLetterDelay", 0.0f, 1.0f);
    intro.finish();

    t.sounds = tables::read_sounds(name, doc);

    // The 0 matches the lowest mission read_area accepts here, as 5 does in the street table.
    t.areas = tables::read_areas<StoryArea>(name, doc, 0, read_area);
    return t;
}

StoryLevelTable load_story_level_table() { return load_story_level_table(game::data_path("story_level.json")); }

}  // namespace content
