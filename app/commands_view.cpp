// Script commands for what a camera sees: the scroll wheel, and where an object stands.
//   scroll STEPS                         wheel notches this frame (> 0 away from the user)
//   expect_position OBJECT x|y|z <|> V   the object's world coordinate is below / above V

#include <cstdlib>
#include <string>

#include "app/commands.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace app {

using engine::GameObject;
using engine::ScriptLine;
using engine::StepResult;
using engine::World;

namespace {

bool number(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

// The active object of that name, else the first one.
GameObject* named(const std::string& name) {
    GameObject* first = nullptr;
    for (auto& o : World::current().objects()) {
        if (o->destroy_pending() || o->name() != name) continue;
        if (o->active_in_hierarchy()) return o.get();
        if (!first) first = o.get();
    }
    return first;
}

}  // namespace

void register_view_commands(engine::ScriptRunner& runner) {
    runner.add_command("scroll", "scroll STEPS", 1, 1, [](const ScriptLine& l) {
        float steps = 0.0f;
        if (!number(l.args[0], steps)) return StepResult::fail("expected wheel steps, got \"" + l.args[0] + "\"");
        engine::input().add_scroll(engine::Vec2(0.0f, steps));
        return StepResult::next();
    });
    runner.add_command("expect_position", "expect_position OBJECT x|y|z <|> VALUE", 4, 4, [](const ScriptLine& l) {
        const std::string& axis = l.args[1];
        const std::string& op = l.args[2];
        float want = 0.0f;
        if ((axis != "x" && axis != "y" && axis != "z") || (op != "<" && op != ">") || !number(l.args[3], want))
            return StepResult::fail("expected OBJECT x|y|z <|> VALUE");
        GameObject* g = named(l.args[0]);
        if (!g) return StepResult::fail("no object named \"" + l.args[0] + "\"");
        const engine::Vec3 p = g->transform()->position();
        const float v = axis == "x" ? p.x : axis == "y" ? p.y : p.z;
        if (op == "<" ? v < want : v > want) return StepResult::next();
        return StepResult::fail("\"" + l.args[0] + "\" is at " + axis + " = " + std::to_string(v) + ", expected " + op +
                                " " + l.args[3]);
    });
}

}  // namespace app
