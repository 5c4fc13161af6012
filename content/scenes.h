#pragma once
// Every scene the game has, registered by name and build index.

#include "engine/core/world.h"

namespace content {

// Build indexes: 0 the splash and 1 "UI_Screen" (content/menu), 2 the story level of
// missions 0 to 4, 3 the street level of the run-in missions 5 to 9 (the
// catalogue's ConnectedSceneBuildID), 4 "Controller". The touch controls are only ever
// loaded by name, so their index may move when more mission scenes arrive.
inline constexpr int kStoryLevelBuildIndex = 2;
inline constexpr int kStreetLevelBuildIndex = 3;
inline constexpr int kControllerBuildIndex = 4;

/// Registers the scenes. A scene whose designer table is bad logs the table's message and
/// stays empty rather than stopping the game.
void register_scenes(engine::World& world);
/// How long the first build of the street level took in this run (ms), -1 before one.
double street_level_load_ms();

}  // namespace content
