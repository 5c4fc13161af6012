// Script commands for what arrives over the network: downloads land in wall-clock time,
// while a headless run steps frames as fast as it can.
//   pace FACTOR                         from now on game time runs at most FACTOR times as
//                                       fast as the wall clock (0: as fast as it can), so
//                                       answers from the network come at the frames a
//                                       device would see them
//   wait_text OBJECT "TEXT" [SECONDS]   until the text widget on OBJECT (or below it) shows
//                                       TEXT, or SECONDS of wall-clock time (10) have
//                                       passed; an expect_text after it checks the result
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/commands.h"
#include "engine/automation/object_path.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"

namespace app {
namespace {

using engine::ScriptLine;
using engine::StepResult;

// The active object of that name (or path, docs/automation.md) with a text on it or below
// it, else any so named.
engine::Text* find_text(const std::string& name) {
    engine::Text* fallback = nullptr;
    for (engine::GameObject* o : engine::objects_named(engine::World::current(), name)) {
        engine::Text* t = o->get_component<engine::Text>();
        if (!t) t = o->get_component_in_children<engine::Text>(true);
        if (!t) continue;
        if (o->active_in_hierarchy()) return t;
        if (!fallback) fallback = t;
    }
    return fallback;
}

// Sleeps at the start of a frame when game time ran ahead of the wall clock times the factor.
class Pace final : public engine::System {
public:
    explicit Pace(engine::World& world) : world_(world) { world.subscribe(engine::Phase::Input, this); }
    void set(double factor) {
        factor_ = factor;
        start_wall_ = std::chrono::steady_clock::now();
        start_game_ = world_.clock().unscaled_time();
    }
    void run(engine::Phase) override {
        if (factor_ <= 0.0) return;
        const double ahead = (world_.clock().unscaled_time() - start_game_) / factor_;
        const auto due = start_wall_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(ahead));
        if (due > std::chrono::steady_clock::now()) std::this_thread::sleep_until(due);
    }

private:
    engine::World& world_;
    double factor_ = 0.0;
    std::chrono::steady_clock::time_point start_wall_;
    double start_game_ = 0.0;
};

}  // namespace

void register_net_commands(engine::ScriptRunner& runner) {
    runner.add_command("pace", "pace FACTOR", 1, 1, [](const ScriptLine& l) {
        char* end = nullptr;
        const double factor = std::strtod(l.args[0].c_str(), &end);
        if (*end != '\0' || !(factor >= 0.0) || !std::isfinite(factor)) return StepResult::fail("expected a factor of 0 or more, got '" + l.args[0] + "'");
        engine::World::current().system<Pace>().set(factor);
        return StepResult::next();
    });
    runner.add_command("wait_text", "wait_text OBJECT \"TEXT\" [SECONDS]", 2, 3, [](const ScriptLine& l) {
        double seconds = 10.0;
        if (l.args.size() > 2) {
            char* end = nullptr;
            seconds = std::strtod(l.args[2].c_str(), &end);
            if (*end != '\0' || !(seconds > 0.0) || !std::isfinite(seconds)) return StepResult::fail("expected seconds above 0, got '" + l.args[2] + "'");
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
