// Script commands for fighting in a mission the way a thumb does.
//
//   aim_at TAG [MAX_FRAMES]                   turn the view with the look pad ("Mouse X",
//                                             "Mouse Y") towards the nearest object with the
//                                             tag until the crosshair is on it, within 2
//                                             degrees of its middle
//   wait_text_not OBJECT "TEXT" [MAX_FRAMES]  wait until the text on the object shows
//                                             something else

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/commands.h"
#include "engine/automation/object_path.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/ui/graphic.h"
#include "game/player/camerarotate.h"
#include "game/player/playerrotate.h"
#include "game/player/raycastfire.h"

namespace app {

namespace {

using engine::GameObject;
using engine::ScriptLine;
using engine::StepResult;
using engine::Vec3;
using engine::World;

constexpr float kDegrees = 57.2957795f;

float yaw_of(Vec3 v) { return std::atan2(v.x, v.z) * kDegrees; }
float pitch_of(Vec3 v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * kDegrees; }
float wrap(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

void centre_look_pad() {
    auto& tc = engine::input().touch_controls();
    tc.set_axis("Mouse X", 0.0f);
    tc.set_axis("Mouse Y", 0.0f);
}

/// One frame of a thumb on the look pad: true once the crosshair is on an object tagged `tag`.
bool aim_step(const std::string& tag) {
    World& w = World::current();
    auto* firer = w.find_object_of_type<raycastfire>();
    auto* yaw_look = w.find_object_of_type<playerrotate>();
    auto* pitch_look = w.find_object_of_type<camerarotate>();
    if (!firer || !yaw_look || !pitch_look) return false;
    engine::Transform* eye = firer->transform();
    const Vec3 from = eye->position(), forward = eye->forward();

    GameObject* target = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (GameObject* g : w.find_objects_with_tag(tag)) {
        const float d = engine::math::distance(g->transform()->position(), from);
        if (d < best) best = d, target = g;
    }
    if (!target) {
        centre_look_pad();
        return false;
    }
    const Vec3 to = target->transform()->position() - from;
    const float dyaw = wrap(yaw_of(to) - yaw_of(forward)), dpitch = pitch_of(to) - pitch_of(forward);
    // On it: the crosshair ray strikes something with the tag, close to the target's middle.
    engine::RaycastHit hit;
    if (std::fabs(dyaw) < 2.0f && std::fabs(dpitch) < 2.0f &&
        engine::Physics::raycast(from, forward, hit, firer->range, firer->mask) && hit.collider &&
        hit.collider->game_object()->compare_tag(tag)) {
        centre_look_pad();
        return true;
    }
    // Close part of the error each frame, as the bot does: the view eases after the pad.
    // The view turns slower under the thumb while aiming down the sight.
    constexpr float kGain = 0.15f;
    auto& tc = engine::input().touch_controls();
    const bool aiming = tc.button("Aim");
    const float sx = aiming ? yaw_look->aimSens : yaw_look->normalSens;
    const float sy = aiming ? pitch_look->aimSens : pitch_look->normalSens;
    tc.set_axis("Mouse X", dyaw * kGain / std::max(sx, 1e-3f));
    tc.set_axis("Mouse Y", dpitch * kGain / std::max(sy, 1e-3f));
    return false;
}

// A name or a path (docs/automation.md); an active object first.
engine::Text* find_text(const std::string& name) {
    engine::Text* fallback = nullptr;
    for (engine::GameObject* o : engine::objects_named(World::current(), name)) {
        engine::Text* t = o->get_component_in_children<engine::Text>(true);
        if (t && o->active_in_hierarchy()) return t;
        if (t && !fallback) fallback = t;
    }
    return fallback;
}

}  // namespace

void register_combat_commands(engine::ScriptRunner& runner) {
    runner.add_command("aim_at", "aim_at TAG [MAX_FRAMES]   (look pad until the crosshair is on it)", 1, 2,
                       [&runner](const ScriptLine& l) {
                           const std::string tag = l.args[0];
                           return runner.wait_or_fail(
                               l,
                               [tag] { return aim_step(tag); },
                               "the crosshair did not come onto anything tagged '" + tag + "'");
                       });
    runner.add_command("wait_text_not", "wait_text_not OBJECT \"TEXT\" [MAX_FRAMES]", 2, 3,
                       [&runner](const ScriptLine& l) {
                           const std::string name = l.args[0], text = l.args[1];
                           if (!find_text(name)) return StepResult::fail("no text on an object named '" + name + "'");
                           return runner.wait_or_fail(
                               l,
                               [name, text] {
                                   engine::Text* t = find_text(name);
                                   return t && t->text != text;
                               },
                               "the text of '" + name + "' stayed \"" + text + "\"", 2);
                       });
}

}  // namespace app
