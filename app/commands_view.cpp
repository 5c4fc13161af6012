// Script command for the scroll wheel (the menu map's zoom):
//   scroll STEPS   wheel notches this frame (> 0 away from the user)

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/commands.h"
#include "engine/input/input.h"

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
}

}  // namespace app
