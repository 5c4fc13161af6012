// Script commands for what is on view:
//   scroll STEPS         wheel notches this frame (> 0 away from the user)
//   show_screen OBJECT   the menu screen on that object comes up as the game brings up a
//                        screen (a screen no button opens, for the gallery and tests)

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/commands.h"
#include "engine/automation/object_path.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "menus/Canves_Manager.h"

namespace app {

using engine::ScriptLine;
using engine::StepResult;

namespace {

bool number(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}

}  // namespace

void register_view_commands(engine::ScriptRunner& runner) {
    runner.add_command("scroll", "scroll STEPS", 1, 1, [](const ScriptLine& l) {
        float steps = 0.0f;
        if (!number(l.args[0], steps)) return StepResult::fail("expected wheel steps, got \"" + l.args[0] + "\"");
        engine::input().add_scroll(engine::Vec2(0.0f, steps));
        return StepResult::next();
    });
    runner.add_command("show_screen", "show_screen SCREEN_OBJECT", 1, 1, [](const ScriptLine& l) {
        const auto found = engine::objects_named(engine::World::current(), l.args[0]);
        if (found.size() != 1) return StepResult::fail("'" + l.args[0] + "' names " + std::to_string(found.size()) + " objects");
        auto* screen = found[0]->get_component<Canves_variables>();
        if (!screen) return StepResult::fail("'" + l.args[0] + "' is no menu screen");
        if (!Canves_Manager::Screen_instance) return StepResult::fail("no menu scene is running");
        Canves_Manager::Show(screen, true);
        return StepResult::next();
    });
}

}  // namespace app
