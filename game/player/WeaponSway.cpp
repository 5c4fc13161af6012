/*
 * Each update eases the rig towards an offset opposing the look input, measured from the rest pose
 * that start records. As that pose is the base of both blends, start must run with the rig at
 * rest.
 */
#include "game/player/WeaponSway.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/input/input.h"

using namespace engine;

void WeaponSway::start() {
    initialPosition = transform()->local_position();
    initialRotation = transform()->local_rotation();
}

void WeaponSway::update() {
    const VirtualInput& in = input().touch_controls();
    const float dt = Time::delta_time();
    InputX = -in.axis("Mouse X");
    InputY = -in.axis("Mouse Y");

    // Input 1 gives -0.045, but input 2 gives -0.09, which the limit cuts to -0.08.
    const float mx = std::clamp(InputX * amount, -maxAmount, maxAmount);
    const float my = std::clamp(InputY * amount, -maxAmount, maxAmount);
    Transform* t = transform();
    t->set_local_position(math::lerp(t->local_position(), Vec3(mx, my, 0.0f) + initialPosition, dt * smoothAmount));

    const float tx = std::clamp(InputX * rotationAmount, -maxRotationmount, maxRotationmount);
    const float ty = std::clamp(InputY * rotationAmount, -maxRotationmount, maxRotationmount);
    const Quat target = math::euler(rotationX ? -ty : 0.0f, rotationY ? tx : 0.0f, rotationZ ? tx : 0.0f);
    t->set_local_rotation(math::slerp(t->local_rotation(), target * initialRotation, dt * smoothRotation));
}
