/*
 * Adds the look pad's movement to a yaw target each frame, limits it, and eases the object's local
 * rotation towards it from the rotation captured in start(). The twist buttons only advance
 * FocusI; the next update() sees that it differs from FocusX, loads that point's yaw and flags the
 * child camerarotate.
 */
#include "game/player/playerrotate.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/common/profile_keys.h"
#include "game/player/camerarotate.h"

using namespace engine;

playerrotate::playerrotate() {
    expose("ChangeFocusPlayer", [this] { ChangeFocusPlayer(); });
}

float playerrotate::ClampAngle(float angle, float lo, float hi) {
    // One turn at most is taken off: 370 becomes 10, but 800 becomes 440 and ends at hi.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, lo, hi);
}

void playerrotate::start() {
    // Both twist buttons step forward through the focus points.
    if (TwistPlayerRightSetBTN) TwistPlayerRightSetBTN->on_click().add_listener([this] { ChangeFocusPlayer(); });
    if (TwistPlayerLeftSetBTN) TwistPlayerLeftSetBTN->on_click().add_listener([this] { ChangeFocusPlayer(); });
    originalRotation = transform()->local_rotation();
}

void playerrotate::update() {
    const VirtualInput& in = input().touch_controls();
    const float dt = Time::delta_time();

    normalSens = game::profile::get_float(game::profile::kPlayerMoveSpeed, game::profile::kMoveSpeedLookDefault);
    sensitivityX = in.button("Aim") ? aimSens : normalSens;

    // The focus yaw replaces the target before this frame's look is added, so the player can steer
    // away at once.
    if (FocusI != FocusX && !FocusPoints.empty()) {
        FocusX = FocusI;
        rotationX = FocusPoints[static_cast<std::size_t>(FocusX)].x;
        if (auto* cam = game_object()->get_component_in_children<camerarotate>()) cam->FocusChanged = true;
    }

    const float look = in.axis("Mouse X") * sensitivityX;
    rotationX += look;

    float b;
    // The bounds keep the payback from crossing zero: with resetSpeed 1 and a 0.02 s frame, b is
    // at most 0.02.
    if (totalOffsetX > 0.0f)
        b = std::clamp(resetSpeed * dt, 0.0f, totalOffsetX);
    else
        b = std::clamp(-resetSpeed * dt, totalOffsetX, 0.0f);
    if (resetDelay > 0.0f) {
        resetDelay = std::max(resetDelay - dt, 0.0f);
        b = 0.0f;
    }

    if (Random::value() < 0.5f) offsetX = -offsetX;

    if ((totalOffsetX >= 0.0f && totalOffsetX < maxKickback) || (totalOffsetX > -maxKickback && totalOffsetX <= 0.0f))
        totalOffsetX += offsetX;
    else
        resetDelay /= 2.0f;

    rotationX = ClampAngle(rotationX, minimumX, maximumX) + offsetX - b;

    if (look < 0.0f) totalOffsetX += look;  // looking against the kick takes it back
    totalOffsetX = std::max(totalOffsetX - b, 0.0f);

    // On a ladder the last target rotation is held, though rotationX keeps taking look input.
    if (!climbing) tRotation = originalRotation * math::angle_axis(rotationX, math::up());

    // smoothFactor must be at least 1 for the clamp bounds to be in order. At 2 and a 0.02 s
    // frame, the slerp covers 0.25 to 0.5 of the remaining turn.
    const float s = std::clamp(totalOffsetX * smoothFactor, 1.0f, smoothFactor);
    transform()->set_local_rotation(
        math::slerp(transform()->local_rotation(), tRotation, s * dt * 25.0f / smoothFactor));
}

void playerrotate::dorecoil(float recoil) { rotationX += Time::delta_time() * recoil * 20.0f; }

void playerrotate::ChangeFocusPlayer() {
    const int n = static_cast<int>(FocusPoints.size());
    if (n == 0) return;
    FocusI = (FocusI + 1) % n;
    if (FocusI < 0) FocusI = n - 1;
}

float playerrotate::Get_focusPointY() const {
    // Reads FocusX, the point already applied, so the pitch matches the yaw in use; without points
    // it is 0.
    if (FocusX < 0 || FocusX >= static_cast<int>(FocusPoints.size())) return 0.0f;
    return FocusPoints[static_cast<std::size_t>(FocusX)].y;
}
