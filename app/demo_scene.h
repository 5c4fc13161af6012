#pragma once
// A small built-in scene for runs before the game's own scenes are registered: a yard
// with a few wanderers that report where they are. Headless `make run` shows it.

#include "engine/core/world.h"

namespace app {
void register_demo_scene(engine::World& world);
inline constexpr const char* kDemoScene = "Demo_Yard";
}  // namespace app
