/*
 * Turns the mission JSON into two vectors and gives up at the first bad value. load_mission_tables
 * checks that both arrays have the right length, then walks them in order and hands one
 * EntryReader per element to read_catalogue_entry or read_setup. Those two pull the fields through
 * the reader and add the checks that a single field can't express, such as a minimum above its
 * maximum. An entry must carry its own array position as its number, so a mission number can index
 * either vector directly.
 */
#include "game/mission/mission_tables.h"

#include <nlohmann/json.hpp>

#include "game/common/data_path.h"
#include "game/common/table_reader.h"

namespace game {

namespace {

// Positions count from 0, like mission numbers: ("setups", 3) gives setups[3].
std::string entry_label(const char* list, std::size_t i) {
    return std::string(list) + "[" + std::to_string(i) + "]";
}

MissionData_variables read_catalogue_entry(EntryReader& r, int index) {
    MissionData_variables e;
    e.MissionName = r.text("MissionName");
    // The name is read first so that errors in the later fields can show it beside the position.
    // An error in MissionName itself still has only the position label given to the reader at
    // construction.
    r.set_entry(entry_label("catalogue", static_cast<std::size_t>(index)) + " \"" + e.MissionName + "\"");
    e.MissionID = r.integer("MissionID");
    // An entry inserted or moved without renumbering stops the load here; otherwise a lookup by
    // mission number would return another mission's data.
    if (e.MissionID != index)
        r.fail("MissionID", "is " + std::to_string(e.MissionID) + " at position " + std::to_string(index));
    e.MissionDescription = r.text("MissionDescription");
    e.RewardCash = r.integer("RewardCash", 0);
    e.RewardGold = r.integer("RewardGold", 0);
    // The bound keeps a mission from pointing at build index 0 or 1, the splash and the menus.
    e.ConnectedSceneBuildID = r.integer("ConnectedSceneBuildID", kFirstMissionSceneIndex);
    e.MissionTypeSripte = r.text("MissionTypeSripte");
    r.finish();
    return e;
}

// A kind that comes at all must be able to take a hit.
void read_kind(EntryReader& r, const char* count_field, const char* health_field, std::int32_t& count,
               std::int32_t& health) {
    count = r.integer(count_field, 0);
    health = r.integer(health_field, 0);
    // A count of 0 with health 0 passes, so an unused kind needs no health. A count of 5 with
    // health 0 fails, and the error names the health field.
    if (count > 0 && health <= 0)
        r.fail(health_field, "must be above 0 when " + std::string(count_field) + " is above 0");
}

// Start pose and boss values go on the row itself, the rest into row.record through the alias d.
MissionSetupRow read_setup(EntryReader& r, int index) {
    MissionSetupRow row;
    MissionDeitalsVariable& d = row.record;
    d.MissionName = r.text("MissionName");
    r.set_entry(entry_label("setups", static_cast<std::size_t>(index)) + " \"" + d.MissionName + "\"");
    d.MissionNumber = r.integer("MissionNumber");
    if (d.MissionNumber != index)
        r.fail("MissionNumber",
               "is " + std::to_string(d.MissionNumber) + " at position " + std::to_string(index));
    d.BossFight = r.boolean("BossFight");
    // The levels lay their areas out along x, 80 m apart from 0; nothing lies past 1 km.
    row.PlayerPosition = r.vec3("PlayerPosition", engine::Vec3(-1000.0f, -10.0f, -1000.0f),
                                engine::Vec3(1000.0f, 60.0f, 1000.0f));
    row.PlayerRotation = r.vec3("PlayerRotation", engine::Vec3(-360.0f), engine::Vec3(360.0f));
    d.MaxTwist = r.integer("MaxTwist", -360, 360);
    d.MinTwist = r.integer("MinTwist", -360, 360);
    // Each limit can be within -360 to 360 and the pair still be wrong: 30 for MinTwist with -30
    // for MaxTwist fails, while equal limits pass.
    if (d.MinTwist > d.MaxTwist) r.fail("MinTwist", "is above MaxTwist");
    d.TwistPoints = r.vec3_list("TwistPoints", engine::Vec3(-360.0f), engine::Vec3(360.0f));
    d.TwistBtn = r.boolean("TwistBtn");
    d.GunChangeBtn = r.boolean("GunChangeBtn");
    read_kind(r, "NumberOfHomelessZombies", "HomelessZombieHealth", d.NumberOfHomelessZombies,
              d.HomelessZombieHealth);
    read_kind(r, "NumberOfMechZombies", "MechZombieHealth", d.NumberOfMechZombies, d.MechZombieHealth);
    read_kind(r, "NumberOfDogs", "DogHealth", d.NumberOfDogs, d.DogHealth);
    read_kind(r, "NumberOfBats", "BatHealth", d.NumberOfBats, d.BatHealth);
    read_kind(r, "NumberOfVenoms", "VenomHealth", d.NumberOfVenoms, d.VenomHealth);
    // The spawner alternates homeless and mech zombies; without them a wave never fills.
    if (d.NumberOfHomelessZombies + d.NumberOfMechZombies < 1)
        r.fail("NumberOfHomelessZombies", "homeless and mech zombies together must be at least 1");
    d.OffsetZombies = r.integer("OffsetZombies", 0);
    d.StartSpwaneDelay = r.number("StartSpwaneDelay", 0.0f, 3600.0f);
    d.ZombieSpawnDely = r.number("ZombieSpawnDely", 0.0f, 3600.0f);
    row.BossActivateDelay = r.number("BossActivateDelay", 0.0f, 3600.0f);
    row.BossHealth = r.integer("BossHealth", 0);
    // Without a boss fight, BossHealth may stay 0.
    if (d.BossFight && row.BossHealth <= 0) r.fail("BossHealth", "must be above 0 in a boss fight");
    r.finish();
    return row;
}

}  // namespace

MissionTables load_mission_tables(const std::filesystem::path& file) {
    const std::string name = file.string();
    const nlohmann::json doc = read_table_file(file);
    EntryReader top(name, "top level", doc);
    const nlohmann::json& catalogue = top.array("catalogue");
    const nlohmann::json& setups = top.array("setups");
    top.finish();
    // Both lengths are checked before an entry is read, so a missing or extra row is reported as a
    // wrong count and not as a misnumbered entry.
    if (catalogue.size() != kMissionCount)
        top.fail("catalogue", "has " + std::to_string(catalogue.size()) + " entries, missions 0 to 9 need " +
                                  std::to_string(kMissionCount));
    if (setups.size() != kMissionCount)
        top.fail("setups", "has " + std::to_string(setups.size()) + " entries, missions 0 to 9 need " +
                               std::to_string(kMissionCount));

    MissionTables t;
    // Entries are appended in file order and i is also the expected number, so
    // t.catalogue[i].MissionID equals i afterwards.
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        EntryReader r(name, entry_label("catalogue", i), catalogue[i]);
        t.catalogue.push_back(read_catalogue_entry(r, static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < setups.size(); ++i) {
        EntryReader r(name, entry_label("setups", i), setups[i]);
        t.setups.push_back(read_setup(r, static_cast<int>(i)));
    }
    return t;
}

MissionTables load_mission_tables() { return load_mission_tables(data_path("missions.json")); }

}  // namespace game
