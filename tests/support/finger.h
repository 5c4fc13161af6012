#pragma once
// A finger on a button's centre, the way the player presses it: "" when it clicked, else why
// it could not (hidden, locked, covered by another object, not under a canvas).

#include <string>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"

namespace test_support {

inline std::string finger(engine::Button& b) {
    return engine::World::current().system<engine::UiSystem>().finger_click(b);
}

}  // namespace test_support
