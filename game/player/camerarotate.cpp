/*
 * Gathers look input, recoil and breathing into one pitch value, rotationY, then blends the
 * camera's local pitch towards it. Other code kicks the view by adding to rotationY, directly or
 * through dorecoil, and the next update clamps the sum. totalOffsetY tracks the kick still to be
 * given back.
 */
#include "game/player/camerarotate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/common/profile_keys.h"
#include "game/player/playerrotate.h"

using namespace engine;

void camerarotate::start() { originalRotation = transform()->local_rotation(); }

void camerarotate::update() {
    const VirtualInput& in = input().touch_controls();
    const float dt = Time::delta_time();

    normalSens = game::profile::get_float(game::profile::kPlayerMoveSpeed, game::profile::kMoveSpeedLookDefault);
    const bool aim = in.button("Aim");
    sensitivityY = aim ? aimSens : normalSens;
    idleSway = aim ? 0.0f : 0.01f;

    if (FocusChanged) {
        GameObject* parent = game_object()->parent_object();
        if (auto* pr = parent ? parent->get_component_in_parent<playerrotate>() : nullptr)
            rotationY = pr->Get_focusPointY();
        FocusChanged = false;
    }

    const float look = in.axis("Mouse Y") * sensitivityY;
    rotationY += look;

    // The give-back never exceeds the kick that is left: with resetSpeed 1 and a 0.02 second frame
    // it is at most 0.02. A running resetDelay holds it at zero.
    float b = std::clamp(resetSpeed * dt, 0.0f, std::max(totalOffsetY, 0.0f));
    if (resetDelay > 0.0f) {
        resetDelay = std::max(resetDelay - dt, 0.0f);
        b = 0.0f;
    }

    if (totalOffsetY < maxKickback) {
        totalOffsetY += offsetY;
    } else {
        offsetY = 0.0f;
        resetDelay /= 2.0f;
    }

    rotationY = playerrotate::ClampAngle(rotationY, minimumY, maximumY) + offsetY - b;

    // Looking down against the kick counts as recovery, so less is given back later.
    if (look < 0.0f) totalOffsetY += look;

    rotationY += std::sin(static_cast<float>(Time::time())) * idleSway;  // breathing
    totalOffsetY = std::max(totalOffsetY - b, 0.0f);

    tRotation = originalRotation * math::angle_axis(rotationY, math::left());

    // With smoothFactor 2, the blend rate runs from 12.5 to 25 times frame time as the kick grows.
    // std::clamp needs smoothFactor to be at least 1.
    const float s = std::clamp(totalOffsetY * smoothFactor, 1.0f, smoothFactor);
    Transform* t = transform();
    const Quat q = math::slerp(t->local_rotation(), tRotation, s * dt * 25.0f / smoothFactor);
    const Vec3 cur = t->local_euler_angles();
    // Only the pitch comes from the blend; yaw and roll stay as they are.
    t->set_local_euler_angles(Vec3(math::euler_angles(q).x, cur.y, cur.z));
}

void camerarotate::dorecoil(float recoil) { rotationY += Time::delta_time() * recoil * 20.0f; }
