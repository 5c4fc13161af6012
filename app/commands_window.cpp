// Script commands that need the window.
//
//   screenshot FILE    writes the frame just drawn to FILE (PNG); a headless run refuses the
//                      script before its first frame, since there is no frame to write.

#include "app/commands.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace app {

void register_window_commands(engine::ScriptRunner& runner) {
    runner.add_command("screenshot", "screenshot FILE   (windowed runs only)", 1, 1, [](const engine::ScriptLine& l) {
        auto& render = engine::World::current().system<engine::RenderSystem>();
        if (!render.save_screenshot(l.args[0]))
            return engine::StepResult::fail("cannot write the screenshot '" + l.args[0] + "' (see the log)");
        return engine::StepResult::next();
    });
}

std::string refuse_window_commands(const engine::ScriptRunner& runner) {
    for (const engine::ScriptLine& l : runner.lines())
        if (l.command == "screenshot")
            return runner.source() + ":" + std::to_string(l.number) +
                   ": screenshot needs a window, and this run is headless (drop --headless and run where a display is)";
    return {};
}

}  // namespace app
