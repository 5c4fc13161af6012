/*
 * Turns game events into rumble, provided the profile setting allows it; blasts are scaled by
 * their distance from the listener.
 */
#include "game/common/feedback.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/devices/haptics.h"
#include "engine/render/camera.h"
#include "game/common/profile_keys.h"

namespace game::feedback {

bool haptics_on() { return profile::get_int(profile::kHaptics, profile::kHapticsDefault) != 0; }

void set_haptics_on(bool on) { profile::set_int(profile::kHaptics, on ? 1 : 0); }

void player_hit() {
    if (haptics_on()) engine::Haptics::rumble(0.45f, 0.18f);
}

void explosion(engine::Vec3 where, engine::Vec3 listener) {
    constexpr float kReach = 25.0f;
    const float d = engine::math::length(where - listener);
    if (d >= kReach || !haptics_on()) return;
    // Runs from 1 at the blast to 0 at the reach. At 10 m it is 0.6, giving rumble(0.72, 0.40);
    // just inside 25 m the values are still about 0.3 and 0.25, so the effect stops with a step.
    const float near = 1.0f - d / kReach;
    engine::Haptics::rumble(0.3f + 0.7f * near, 0.25f + 0.25f * near);
}

void explosion(engine::Vec3 where) {
    if (engine::Camera* cam = engine::Camera::main()) explosion(where, cam->transform()->position());
}

}  // namespace game::feedback
