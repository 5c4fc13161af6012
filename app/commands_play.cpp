// Script commands for walking a mission as a player: a finger on a control where it is drawn,
// and checks of what the player sees move (the body, the view, the numbers on the HUD).
//
//   tap_at OBJECT [FRAMES]           a finger down at the centre of the UI object's screen
//                                    rect, lifted after FRAMES frames (1): whatever is on top
//                                    there takes it, as it would a player's finger
//   expect_screen_effect ghosting|blood|distortion true|false   the full-screen filter shows
//   expect_log_count "TEXT" MIN      at least MIN log lines so far contain TEXT
//   bot_play SECONDS [UNTIL_OBJECT]  the autoplay bot plays for SECONDS of game time, or until
//                                    the object shows: it sees only the screen and acts only
//                                    through the virtual controls
//   mark OBJECT                      remember where the object stands
//   expect_moved OBJECT MIN MAX      metres it moved over the ground since its mark
//   expect_transform OBJECT FIELD MIN MAX   FIELD: x, y, z (world), local_x, local_y, yaw (world,
//                                    degrees in -180..180), local_pitch (local x angle, degrees
//                                    in -180..180; positive looks down)
//   expect_number OBJECT MIN MAX     the first number the object's text shows
// Objects are found by name among the loaded ones, active ones first.

#include <cmath>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/commands.h"
#include "engine/automation/object_path.h"
#include "engine/automation/script_numbers.h"
#include "game/bot/AutoplayBot.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_system.h"
#include "engine/render/screen_effect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"

namespace app {

namespace {

using engine::script::parse_float;

using engine::GameObject;
using engine::ScriptLine;
using engine::StepResult;
using engine::World;

constexpr int kFinger = 41;  // a finger id the scripts' own touches are unlikely to use

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A name or a path (docs/automation.md): the active object so named, else the first.
GameObject* find_object(const std::string& name) {
    GameObject* first = nullptr;
    for (GameObject* o : engine::objects_named(World::current(), name)) {
        if (o->active_in_hierarchy()) return o;
        if (!first) first = o;
    }
    return first;
}

float signed_angle(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a <= -180.0f) a += 360.0f;
    return a;
}

StepResult in_range(const std::string& what, float v, float lo, float hi) {
    if (v < lo || v > hi) return StepResult::fail(engine::str(what, " is ", v, ", expected ", lo, " to ", hi));
    return StepResult::next();
}

struct PlayState {
    std::map<std::string, engine::Vec3> marks;
    std::unique_ptr<game::bot::AutoplayBot> bot;  // made at the first bot_play, keeps its memory
};

}  // namespace

void register_play_commands(engine::ScriptRunner& runner) {
    auto state = std::make_shared<PlayState>();

    runner.add_command("tap_at", "tap_at OBJECT [FRAMES]", 1, 2, [](const ScriptLine& l) {
        long frames = 1;
        if (l.args.size() > 1) {
            char* end = nullptr;
            frames = std::strtol(l.args[1].c_str(), &end, 10);
            if (*end != '\0' || frames < 1) return StepResult::fail("expected a frame count, got " + quoted(l.args[1]));
        }
        GameObject* g = find_object(l.args[0]);
        if (!g) return StepResult::fail("no object named " + quoted(l.args[0]));
        if (!g->active_in_hierarchy()) return StepResult::fail("cannot tap: " + quoted(l.args[0]) + " is inactive");
        const engine::Rect r = World::current().system<engine::UiSystem>().screen_rect(g);
        engine::input().touch_begin(kFinger, r.center());
        auto left = std::make_shared<long>(frames);
        return StepResult::wait_until([left] {
            if (--*left > 0) return false;
            engine::input().touch_end(kFinger);
            return true;
        });
    });

    runner.add_command("expect_screen_effect", "expect_screen_effect ghosting|blood|distortion true|false", 2, 2,
                       [](const ScriptLine& l) {
                           engine::ScreenEffectKind k;
                           if (l.args[0] == "ghosting") k = engine::ScreenEffectKind::Ghosting;
                           else if (l.args[0] == "blood") k = engine::ScreenEffectKind::BloodVision;
                           else if (l.args[0] == "distortion") k = engine::ScreenEffectKind::Distortion;
                           else return StepResult::fail("unknown screen effect " + quoted(l.args[0]));
                           if (l.args[1] != "true" && l.args[1] != "false") return StepResult::fail("expected true or false");
                           const bool on = engine::RenderSystem::get().effect_amount(k) > 0.0f;
                           if (on != (l.args[1] == "true"))
                               return StepResult::fail("the " + l.args[0] + " effect is " + (on ? "on" : "off"));
                           return StepResult::next();
                       });

    runner.watch_log_texts_of("expect_log_count");
    runner.add_command("expect_log_count", "expect_log_count \"TEXT\" MIN", 2, 2, [&runner](const ScriptLine& l) {
        char* end = nullptr;
        const long n = std::strtol(l.args[1].c_str(), &end, 10);
        if (l.args[1].empty() || *end != '\0' || n < 0)
            return StepResult::fail("expected a count, got " + quoted(l.args[1]));
        const int seen = runner.log_watch().count(l.args[0]);
        if (seen < n)
            return StepResult::fail(engine::str(seen, " log line(s) contain '", l.args[0], "', expected at least ", n));
        return StepResult::next();
    });

    runner.add_command("bot_play", "bot_play SECONDS [UNTIL_OBJECT]   (game time; the bot's thumbs on the controls)", 1,
                       2, [state](const ScriptLine& l) {
                           float secs = 0;
                           if (!parse_float(l.args[0], secs) || secs < 0)
                               return StepResult::fail("expected seconds, got " + quoted(l.args[0]));
                           if (!state->bot) {
                               state->bot = std::make_unique<game::bot::AutoplayBot>();
                               // The script decides what happens at an end screen.
                               state->bot->on_complete = game::bot::AutoplayBot::EndChoice::None;
                           }
                           World& w = World::current();
                           const double until = w.clock().time() + secs;
                           const std::string stop_at = l.args.size() > 1 ? l.args[1] : std::string();
                           game::bot::AutoplayBot* bot = state->bot.get();
                           bot->tick(w);
                           return StepResult::wait_until([bot, until, stop_at, &w] {
                               GameObject* stop = stop_at.empty() ? nullptr : find_object(stop_at);
                               if (w.clock().time() + 1e-7 >= until || (stop && stop->active_in_hierarchy())) {
                                   bot->release_controls();
                                   return true;
                               }
                               bot->tick(w);
                               return false;
                           });
                       });

    runner.add_command("mark", "mark OBJECT", 1, 1, [state](const ScriptLine& l) {
        GameObject* g = find_object(l.args[0]);
        if (!g) return StepResult::fail("no object named " + quoted(l.args[0]));
        state->marks[l.args[0]] = g->transform()->position();
        return StepResult::next();
    });

    runner.add_command("expect_moved", "expect_moved OBJECT MIN MAX", 3, 3, [state](const ScriptLine& l) {
        float lo = 0, hi = 0;
        if (!parse_float(l.args[1], lo) || !parse_float(l.args[2], hi)) return StepResult::fail("expected MIN MAX");
        auto it = state->marks.find(l.args[0]);
        if (it == state->marks.end()) return StepResult::fail(quoted(l.args[0]) + " has no mark");
        GameObject* g = find_object(l.args[0]);
        if (!g) return StepResult::fail("no object named " + quoted(l.args[0]));
        const engine::Vec3 d = g->transform()->position() - it->second;
        return in_range("ground distance moved by " + quoted(l.args[0]), engine::math::length(engine::Vec3(d.x, 0.0f, d.z)),
                        lo, hi);
    });

    runner.add_command("expect_transform", "expect_transform OBJECT x|y|z|local_x|local_y|yaw|local_pitch MIN MAX", 4, 4,
                       [](const ScriptLine& l) {
                           float lo = 0, hi = 0;
                           if (!parse_float(l.args[2], lo) || !parse_float(l.args[3], hi))
                               return StepResult::fail("expected MIN MAX");
                           GameObject* g = find_object(l.args[0]);
                           if (!g) return StepResult::fail("no object named " + quoted(l.args[0]));
                           engine::Transform* t = g->transform();
                           const std::string& f = l.args[1];
                           float v = 0.0f;
                           if (f == "x") v = t->position().x;
                           else if (f == "y") v = t->position().y;
                           else if (f == "z") v = t->position().z;
                           else if (f == "local_x") v = t->local_position().x;
                           else if (f == "local_y") v = t->local_position().y;
                           else if (f == "yaw") v = signed_angle(engine::math::euler_angles(t->rotation()).y);
                           else if (f == "local_pitch") v = signed_angle(engine::math::euler_angles(t->local_rotation()).x);
                           else return StepResult::fail("unknown field " + quoted(f));
                           return in_range(f + " of " + quoted(l.args[0]), v, lo, hi);
                       });

    runner.add_command("expect_number", "expect_number OBJECT MIN MAX", 3, 3, [](const ScriptLine& l) {
        float lo = 0, hi = 0;
        if (!parse_float(l.args[1], lo) || !parse_float(l.args[2], hi)) return StepResult::fail("expected MIN MAX");
        GameObject* g = find_object(l.args[0]);
        engine::Text* t = g ? g->get_component_in_children<engine::Text>(true) : nullptr;
        if (!t) return StepResult::fail(g ? quoted(l.args[0]) + " has no text" : "no object named " + quoted(l.args[0]));
        const std::string& s = t->text;
        std::size_t i = 0;
        while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i])) &&
               !(s[i] == '-' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))))
            ++i;
        if (i == s.size()) return StepResult::fail("text of " + quoted(l.args[0]) + " is \"" + s + "\": no number");
        return in_range("the number in " + quoted(l.args[0]) + " (\"" + s + "\")", std::strtof(s.c_str() + i, nullptr), lo,
                        hi);
    });
}

}  // namespace app
