#include "game/cutscenes/CameraRotate.h"

#include "engine/core/time.h"
#include "engine/input/input.h"

engine::Ref<CameraRotate> CameraRotate::instance;

void CameraRotate::awake() {
    if (!instance) instance = this;
}

void CameraRotate::ToSetCanRotate(bool toSet) { canrotate = toSet; }

void CameraRotate::update() {
    engine::InputSystem& in = engine::input();
    const float ease = 3.0f * engine::Time::delta_time();
    if (in.touch_count() == 1 && canrotate) {
        const engine::Touch& t = in.touch(0);
        if (t.phase == engine::TouchPhase::Moved) {
            const float wanted = engine::math::clamp(t.delta.x, -2.0f, 2.0f) * cameraRotateSpeed;
            x = engine::math::lerp(x, wanted, ease);
        }
    } else if (IsRotate) {
        x = engine::math::lerp(x, simplerotate * 0.02f, ease);
    }
    // x is degrees per frame, as the showcase scenes were tuned; it keeps turning while
    // the clock is stopped.
    if (vehicleRoot) transform()->rotate_around(vehicleRoot->position(), engine::Vec3(0.0f, 1.0f, 0.0f), x);
}
