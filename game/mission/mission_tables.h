#pragma once
// The designer tables of the missions (data/missions.json): the catalogue entries and the
// set-up records of missions 0 to 9. Scene builders read them when they build a scene and
// fill in the scene objects themselves (markers, spawn boxes, start position).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "game/mission/MissionData_variables.h"
#include "game/mission/MissionDeitalsVariable.h"

namespace game {

inline constexpr int kMissionCount = 10;
/// Build indexes before the first mission scene: 0 splash, 1 "UI_Screen".
inline constexpr int kFirstMissionSceneIndex = 2;

struct MissionSetupRow {
    /// PlayerPos, CutScene and ZombieBoxs are scene objects, left empty here.
    MissionDeitalsVariable record;
    engine::Vec3 PlayerPosition{0.0f};
    engine::Vec3 PlayerRotation{0.0f};  // Euler angles, degrees
    float BossActivateDelay = 1.0f;     // seconds of game time
    int BossHealth = 0;                 // the boss of a boss fight
};

struct MissionTables {
    /// Indexed by mission number; the map objects are left empty.
    std::vector<MissionData_variables> catalogue;
    std::vector<MissionSetupRow> setups;  // indexed by mission number
};

/// Reads and checks the tables. Throws game::DataError naming the file, the entry and the
/// field of the first problem.
MissionTables load_mission_tables(const std::filesystem::path& file);
/// The same from data_path("missions.json").
MissionTables load_mission_tables();

}  // namespace game
