// Script commands for the virtual controls, touches and UI widgets.
//
//   press NAME / release NAME        a button of either touch-control input
//   tap NAME                         press now, release after the next frame
//   hold NAME FRAMES                 pressed for exactly FRAMES frames
//   axis NAME VALUE                  stays until set again
//   key_down CONTROL / key_up CONTROL / key CONTROL   a key, mouse or pad button as the
//                                    devices feed it ("R", "Mouse Left", "Pad Start"): it
//                                    drives what the bindings give it
//   touch_begin ID X Y / touch_move ID X Y / touch_end ID    screen pixels, origin bottom-left
//   click BUTTON                     refused, as a finger would be, when the button is hidden,
//                                    not interactable or covered by another raycast target
//   set_slider SLIDER VALUE          refused when hidden or not interactable
//   expect_text OBJECT "TEXT"        the Text on the object (or the first one below it)
//   wait_text_shown OBJECT "TEXT" [MAX_FRAMES]   until that Text is shown and reads TEXT
//   expect_active OBJECT true|false
//   expect_interactable OBJECT true|false
//   expect_rect OBJECT X Y W H       where it is drawn: reference pixels, bottom-left origin
// OBJECT is a name or a path ("Pause/Back", "/HUD/Pause/Back"). A widget command takes the
// active object so named that has the widget (else the first inactive one, for its refusal);
// two active candidates are an error naming both paths.

#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/commands.h"
#include "engine/automation/object_path.h"
#include "engine/automation/script_numbers.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"

namespace app {

namespace {

using engine::script::parse_float;
using engine::script::parse_int;

using engine::GameObject;
using engine::ScriptLine;
using engine::StepResult;
using engine::World;

bool parse_bool(const std::string& s, bool& out) {
    if (s == "true") out = true;
    else if (s == "false") out = false;
    else return false;
    return true;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

/// The object `name_or_path` names (a name or a path, docs/automation.md) that has a T: an active
/// one when there is one. `any` gets the first object so named at all, for the error
/// message; `error` is set when several active objects so named have a T.
template <class T>
T* find_widget(const std::string& name_or_path, GameObject** any, std::string* error = nullptr) {
    T* fallback = nullptr;
    T* active = nullptr;
    std::vector<GameObject*> actives;
    *any = nullptr;
    for (GameObject* o : engine::objects_named(World::current(), name_or_path)) {
        if (!*any) *any = o;
        if (T* t = o->get_component<T>()) {
            if (o->active_in_hierarchy()) {
                if (!active) active = t;
                actives.push_back(o);
            } else if (!fallback) {
                fallback = t;
            }
        }
    }
    if (actives.size() > 1 && error) *error = engine::ambiguity(name_or_path, actives);
    return active ? active : fallback;
}

GameObject* find_object(const std::string& name_or_path, std::string* error) {
    std::vector<GameObject*> found = engine::objects_named(World::current(), name_or_path);
    if (found.size() > 1) *error = engine::ambiguity(name_or_path, found);
    return found.size() == 1 ? found[0] : nullptr;
}

/// Why a finger could not use this widget, or "" when it can.
std::string refusal(const engine::Selectable& s, const std::string& name) {
    if (!s.game_object()->active_in_hierarchy()) return quoted(name) + " is inactive";
    if (!s.enabled()) return quoted(name) + " has its widget switched off";
    if (!s.interactable()) return quoted(name) + " is not interactable";
    if (!s.is_interactable()) return quoted(name) + " is not interactable (its canvas group is locked)";
    return {};
}

StepResult feed_button(const ScriptLine& l, bool press) {
    auto& in = engine::input();
    engine::VirtualInput* vi = in.input_with_button(l.args[0]);
    if (!vi) return StepResult::fail("no input button named " + quoted(l.args[0]));
    if (press) vi->press(l.args[0]);
    else vi->release(l.args[0]);
    return StepResult::next();
}

}  // namespace

void register_input_ui_commands(engine::ScriptRunner& runner) {
    runner.add_command("press", "press NAME", 1, 1, [](const ScriptLine& l) { return feed_button(l, true); });
    runner.add_command("release", "release NAME", 1, 1, [](const ScriptLine& l) { return feed_button(l, false); });

    runner.add_command("tap", "tap NAME   (press now, release after the next frame)", 1, 1, [](const ScriptLine& l) {
        StepResult r = feed_button(l, true);
        if (r.kind != StepResult::Kind::Next) return r;
        const std::string name = l.args[0];
        // Checked once after each frame: the first check comes after the frame that saw the press.
        return StepResult::wait_until([name] {
            engine::input().release(name);
            return true;
        });
    });

    runner.add_command("key_down", "key_down CONTROL", 1, 1, [](const ScriptLine& l) {
        engine::input().key_press(l.args[0]);
        return StepResult::next();
    });
    runner.add_command("key_up", "key_up CONTROL", 1, 1, [](const ScriptLine& l) {
        engine::input().key_release(l.args[0]);
        return StepResult::next();
    });
    runner.add_command("key", "key CONTROL   (down now, up after the next frame)", 1, 1, [](const ScriptLine& l) {
        engine::input().key_press(l.args[0]);
        const std::string name = l.args[0];
        return StepResult::wait_until([name] {
            engine::input().key_release(name);
            return true;
        });
    });
    runner.add_command("expect_held", "expect_held NAME true|false", 2, 2, [](const ScriptLine& l) {
        bool want = false;
        if (!parse_bool(l.args[1], want)) return StepResult::fail("expected true or false, got " + quoted(l.args[1]));
        engine::VirtualInput* vi = engine::input().input_with_button(l.args[0]);
        if (!vi) return StepResult::fail("no input button named " + quoted(l.args[0]));
        if (vi->button(l.args[0]) != want)
            return StepResult::fail(quoted(l.args[0]) + (want ? " is not held" : " is held"));
        return StepResult::next();
    });

    runner.add_command("hold", "hold NAME FRAMES", 2, 2, [](const ScriptLine& l) {
        long frames = 0;
        if (!parse_int(l.args[1], frames) || frames < 1)
            return StepResult::fail("expected a frame count of at least 1, got " + quoted(l.args[1]));
        StepResult r = feed_button(l, true);
        if (r.kind != StepResult::Kind::Next) return r;
        auto left = std::make_shared<long>(frames);
        const std::string name = l.args[0];
        return StepResult::wait_until([name, left] {
            if (--*left > 0) return false;
            engine::input().release(name);
            return true;
        });
    });

    runner.add_command("axis", "axis NAME VALUE", 2, 2, [](const ScriptLine& l) {
        float v = 0.0f;
        if (!parse_float(l.args[1], v)) return StepResult::fail("expected a number, got " + quoted(l.args[1]));
        auto& tc = engine::input().touch_controls();
        if (!tc.has_axis(l.args[0])) return StepResult::fail("no input axis named " + quoted(l.args[0]));
        tc.set_axis(l.args[0], v);
        return StepResult::next();
    });

    auto touch_args = [](const ScriptLine& l, long& id, engine::Vec2& pos, std::string& err) {
        float x = 0, y = 0;
        if (!parse_int(l.args[0], id)) err = "expected a finger id, got " + quoted(l.args[0]);
        else if (l.args.size() > 1 && (!parse_float(l.args[1], x) || !parse_float(l.args[2], y)))
            err = "expected X Y in screen pixels";
        pos = engine::Vec2(x, y);
        return err.empty();
    };
    runner.add_command("touch_begin", "touch_begin ID X Y", 3, 3, [touch_args](const ScriptLine& l) {
        long id = 0;
        engine::Vec2 p;
        std::string err;
        if (!touch_args(l, id, p, err)) return StepResult::fail(err);
        engine::input().touch_begin(static_cast<int>(id), p);
        return StepResult::next();
    });
    runner.add_command("touch_move", "touch_move ID X Y", 3, 3, [touch_args](const ScriptLine& l) {
        long id = 0;
        engine::Vec2 p;
        std::string err;
        if (!touch_args(l, id, p, err)) return StepResult::fail(err);
        engine::input().touch_move(static_cast<int>(id), p);
        return StepResult::next();
    });
    runner.add_command("touch_end", "touch_end ID", 1, 1, [touch_args](const ScriptLine& l) {
        long id = 0;
        engine::Vec2 p;
        std::string err;
        if (!touch_args(l, id, p, err)) return StepResult::fail(err);
        engine::input().touch_end(static_cast<int>(id));
        return StepResult::next();
    });

    runner.add_command("click", "click BUTTON_OBJECT", 1, 1, [](const ScriptLine& l) {
        const std::string& name = l.args[0];
        GameObject* any = nullptr;
        std::string error;
        engine::Button* b = find_widget<engine::Button>(name, &any, &error);
        if (!error.empty()) return StepResult::fail(error);
        if (!b) return StepResult::fail(any ? quoted(name) + " has no button" : "no object named " + quoted(name));
        auto& ui = World::current().system<engine::UiSystem>();
        if (std::string why = ui.finger_click(*b); !why.empty()) return StepResult::fail("cannot click: " + why);
        return StepResult::next();
    });

    runner.add_command("set_slider", "set_slider SLIDER_OBJECT VALUE", 2, 2, [](const ScriptLine& l) {
        const std::string& name = l.args[0];
        float v = 0.0f;
        if (!parse_float(l.args[1], v)) return StepResult::fail("expected a number, got " + quoted(l.args[1]));
        GameObject* any = nullptr;
        std::string error;
        engine::Slider* s = find_widget<engine::Slider>(name, &any, &error);
        if (!error.empty()) return StepResult::fail(error);
        if (!s) return StepResult::fail(any ? quoted(name) + " has no slider" : "no object named " + quoted(name));
        if (std::string why = refusal(*s, name); !why.empty()) return StepResult::fail("cannot set slider: " + why);
        s->set_value(v);
        return StepResult::next();
    });

    runner.add_command("expect_text", "expect_text OBJECT \"TEXT\"", 2, 2, [](const ScriptLine& l) {
        const std::string& name = l.args[0];
        GameObject* any = nullptr;
        std::string error;
        engine::Text* t = find_widget<engine::Text>(name, &any, &error);
        if (!error.empty()) return StepResult::fail(error);
        if (!t && any) t = any->get_component_in_children<engine::Text>(true);
        if (!t) return StepResult::fail(any ? quoted(name) + " has no text" : "no object named " + quoted(name));
        if (t->text != l.args[1])
            return StepResult::fail("text of " + quoted(name) + " is \"" + t->text + "\", expected \"" + l.args[1] + "\"");
        return StepResult::next();
    });

    runner.add_command("wait_text_shown", "wait_text_shown OBJECT \"TEXT\" [MAX_FRAMES]   (shown, reading exactly TEXT)", 2, 3,
                       [&runner](const ScriptLine& l) {
        const std::string name = l.args[0], want = l.args[1];
        long max_frames = 600;
        if (l.args.size() > 2 && (!parse_int(l.args[2], max_frames) || max_frames < 0))
            return StepResult::fail("expected a frame count, got " + quoted(l.args[2]));
        auto left = std::make_shared<long>(max_frames);
        // The wait's own deadline is past ours: the failure says what the text read last.
        return runner.wait_for(max_frames + 1, [name, want, left](std::string* error) {
            GameObject* any = nullptr;
            engine::Text* t = find_widget<engine::Text>(name, &any, error);
            if (!t && any) t = any->get_component_in_children<engine::Text>(true);
            const bool shown = t && t->game_object()->active_in_hierarchy();
            if (shown && t->text == want) return true;
            if (error->empty() && --*left < 0) {
                *error = !t ? (any ? quoted(name) + " has no text" : "no object named " + quoted(name))
                            : "text of " + quoted(name) + " reads \"" + t->text + "\"" + (shown ? "" : " (hidden)") +
                                  ", waited for \"" + want + "\"";
            }
            return false;
        }, "text of " + quoted(name) + " did not come to read \"" + want + "\"");
    });

    // The runner may already have its own; keep it then.
    bool has_expect_active = false;
    for (auto& c : runner.commands()) has_expect_active = has_expect_active || c.name == "expect_active";
    if (!has_expect_active)
        runner.add_command("expect_active", "expect_active OBJECT true|false", 2, 2, [](const ScriptLine& l) {
            bool want = false;
            if (!parse_bool(l.args[1], want)) return StepResult::fail("expected true or false, got " + quoted(l.args[1]));
            std::string error;
            GameObject* g = find_object(l.args[0], &error);
            if (!error.empty()) return StepResult::fail(error);
            if (!g) return StepResult::fail("no object named " + quoted(l.args[0]));
            if (g->active_in_hierarchy() != want)
                return StepResult::fail(quoted(l.args[0]) + " is " + (want ? "inactive" : "active"));
            return StepResult::next();
        });

    runner.add_command("expect_interactable", "expect_interactable OBJECT true|false", 2, 2, [](const ScriptLine& l) {
        const std::string& name = l.args[0];
        bool want = false;
        if (!parse_bool(l.args[1], want)) return StepResult::fail("expected true or false, got " + quoted(l.args[1]));
        GameObject* any = nullptr;
        std::string error;
        engine::Selectable* s = find_widget<engine::Selectable>(name, &any, &error);
        if (!error.empty()) return StepResult::fail(error);
        if (!s) return StepResult::fail(any ? quoted(name) + " has no button or slider" : "no object named " + quoted(name));
        if (s->is_interactable() != want)
            return StepResult::fail(quoted(name) + " is " + (want ? "not interactable" : "interactable"));
        return StepResult::next();
    });

    runner.add_command("expect_rect", "expect_rect OBJECT X Y W H", 5, 5, [](const ScriptLine& l) {
        std::string error;
        GameObject* g = find_object(l.args[0], &error);
        if (!error.empty()) return StepResult::fail(error);
        if (!g) return StepResult::fail("no object named " + quoted(l.args[0]));
        float want[4];
        for (int i = 0; i < 4; ++i)
            if (!parse_float(l.args[static_cast<std::size_t>(i) + 1], want[i]))
                return StepResult::fail("expected a number, got " + quoted(l.args[static_cast<std::size_t>(i) + 1]));
        auto& ui = World::current().system<engine::UiSystem>();
        const float k = engine::canvas_scale(ui.screen_size());
        const engine::Rect r = ui.screen_rect(g);
        const float got[4] = {r.min.x / k, r.min.y / k, r.size.x / k, r.size.y / k};
        for (int i = 0; i < 4; ++i)
            if (std::fabs(got[i] - want[i]) > 0.5f) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "%s is at %g %g, %g x %g", quoted(l.args[0]).c_str(), got[0], got[1], got[2],
                              got[3]);
                return StepResult::fail(buf);
            }
        return StepResult::next();
    });
}

}  // namespace app
