// Script commands that send the app the system's lifecycle events, as SDL delivers them.
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/commands.h"
#include "engine/audio/audio_output.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/devices/lifecycle_events.h"
#include "engine/window/sdl_events_internal.h"

namespace app {
namespace {

using engine::StepResult;

// Turns a word in a script into an SDL event and hands it to the engine's lifecycle handler, with
// no real system event needed. The table pairs each script name with its SDL type, and app_event
// looks names up there. The two expect commands then read the global audio and time state, so a
// script places them after the event whose effect they check.
struct Named {
    const char* name;
    Uint32 type;
    Uint8 window_event;  // for SDL_WINDOWEVENT
};
// Both focus rows share SDL_WINDOWEVENT, so only the third column tells them apart; the other rows
// leave it 0.
const Named kEvents[] = {
    {"will_enter_background", SDL_APP_WILLENTERBACKGROUND, 0},
    {"did_enter_background", SDL_APP_DIDENTERBACKGROUND, 0},
    {"will_enter_foreground", SDL_APP_WILLENTERFOREGROUND, 0},
    {"did_enter_foreground", SDL_APP_DIDENTERFOREGROUND, 0},
    {"low_memory", SDL_APP_LOWMEMORY, 0},
    {"focus_lost", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST},
    {"focus_gained", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED},
};

}  // namespace

void register_lifecycle_commands(engine::ScriptRunner& runner) {
    std::string names;
    // Joins the table's names with "|" for the usage text, so a new row shows up there by itself.
    for (const Named& n : kEvents) names += std::string(names.empty() ? "" : "|") + n.name;
    runner.add_command("app_event", "app_event " + names, 1, 1, [](const engine::ScriptLine& l) {
        for (const Named& n : kEvents) {
            if (l.args[0] != n.name) continue;
            SDL_Event e{};
            e.type = n.type;
            e.window.event = n.window_event;
            // The handler lives only for this one command, so state held in the object itself does
            // not carry over to the next app_event.
            engine::LifecycleEvents events(engine::World::current(), nullptr);
            events.sink()->on_sdl_event(e);
            return StepResult::next();
        }
        return StepResult::fail("no app event named '" + l.args[0] + "'");
    });
    runner.add_command("expect_audio_suspended", "expect_audio_suspended true|false", 1, 1,
                       [](const engine::ScriptLine& l) {
                           const bool want = l.args[0] == "true";
                           if (engine::Audio::suspended() != want)
                               return StepResult::fail(std::string("sound is ") +
                                                       (want ? "still playing" : "still suspended"));
                           return StepResult::next();
                       });
    runner.add_command("expect_time_scale", "expect_time_scale S", 1, 1, [](const engine::ScriptLine& l) {
        char* end = nullptr;
        const float want = std::strtof(l.args[0].c_str(), &end);
        // strtof stops at the first character it cannot use: "0.5x" leaves end at "x" and is
        // refused. An empty argument leaves end at the terminator, hence its own check.
        if (l.args[0].empty() || *end) return StepResult::fail("expected a number, got '" + l.args[0] + "'");
        const float now = engine::Time::time_scale();
        // The tolerance absorbs float rounding: with 0.5 expected, 0.50005 passes and 0.5002
        // fails.
        if (std::fabs(now - want) > 1e-4f)
            return StepResult::fail("time scale is " + std::to_string(now) + ", expected " + l.args[0]);
        return StepResult::next();
    });
}

}  // namespace app
