#pragma once
// The street level: an overrun avenue running east-west with one yard per run-in mission
// (5 to 9) opening north off it, 80 m apart. Each yard has its cover, props, walkway,
// spawn boxes (ground, in the walkway's ceiling, under manholes) and barrels; the avenue
// holds the player rig, the game manager (score and spawner), the mission bootstrap, the
// run-in camera and the loader that adds the touch controls. What it shares with the story
// level is level_kit's.
//
// One function per piece (see street_level.cpp), each taking the builder's state, so a
// piece whose factory lands later replaces its own function only.

#include <vector>

#include "content/levels/level_kit.h"
#include "content/levels/street_level_table.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "game/mission/mission_tables.h"

class RunIN_CutScene_ForAll_Script;

namespace content {

inline constexpr const char* kStreetLevelScene = "Street_RunIn";

/// What the builder made (areas: one root per yard, mission order); tests and later pieces
/// find the parts here.
struct StreetLevel : level::LevelParts {
    RunIN_CutScene_ForAll_Script* run_in = nullptr;
    engine::GameObject* run_in_canvas = nullptr;
};

/// Builds the level into the scene being built from data/street_level.json and
/// data/missions.json. A bad table throws game::DataError before anything is built.
StreetLevel build_street_level();
StreetLevel build_street_level(const StreetLevelTable& level, const game::MissionTables& missions);

/// The run-in camera's controller: an idle state and one flight per area, entered while
/// its flag ("RLV1" for mission 5 .. "RLV5" for mission 9) is set, each ending with an
/// event calling StartGame_RunIn.
engine::AnimatorControllerRef run_in_controller(const StreetLevelTable& level, const game::MissionTables& missions);

}  // namespace content
