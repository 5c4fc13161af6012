// Script commands for what arrives over the network: downloads land in wall-clock time,
// while a headless run steps frames as fast as it can.
//   wait_text OBJECT "TEXT" [SECONDS]   until the text widget on OBJECT (or below it) shows
//                                       TEXT, or SECONDS of wall-clock time (10) have
//                                       passed; an expect_text after it checks the result
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/commands.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"

namespace app {
namespace {

using engine::ScriptLine;
using engine::StepResult;

// The active object of that name with a text on it or below it, else any of that name.
engine::Text* find_text(const std::string& name) {
    engine::Text* fallback = nullptr;
    for (auto& o : engine::World::current().objects()) {
        if (o->destroy_pending() || o->name() != name) continue;
        engine::Text* t = o->get_component<engine::Text>();
        if (!t) t = o->get_component_in_children<engine::Text>(true);
        if (!t) continue;
        if (o->active_in_hierarchy()) return t;
        if (!fallback) fallback = t;
    }
    return fallback;
}

}  // namespace

void register_net_commands(engine::ScriptRunner& runner) {
    runner.add_command("wait_text", "wait_text OBJECT \"TEXT\" [SECONDS]", 2, 3, [](const ScriptLine& l) {
        double seconds = 10.0;
        if (l.args.size() > 2) {
            char* end = nullptr;
            seconds = std::strtod(l.args[2].c_str(), &end);
            if (*end != '\0' || !(seconds > 0.0)) return StepResult::fail("expected seconds above 0, got '" + l.args[2] + "'");
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        const std::string name = l.args[0], want = l.args[1];
        return StepResult::wait_until([=] {
            if (engine::Text* t = find_text(name); t && t->text == want) return true;
            if (std::chrono::steady_clock::now() > deadline) return true;  // expect_text says what came
            // Give the transfers some wall-clock time between two frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        });
    });
}

}  // namespace app
