#pragma once
// CameraRotate: an orbit camera around a showcase object (the gun on the menus). One
// finger turns it; left alone it drifts round by itself.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "game/common/receivers.h"

class CameraRotate : public engine::Behaviour, public game::OrbitCamera {
  public:
    std::int32_t gameScore = 0;  // kept for the scenes; nothing reads it
    float cameraRotateSpeed = 5.0f;
    float simplerotate = 5.0f;
    engine::Ref<engine::Transform> vehicleRoot;  // what the camera orbits
    bool vertical = false;
    bool horizontal = false;
    engine::Vec2 startPos{0.0f};
    engine::Vec2 touchDeltaPosition{0.0f};
    float x = 0.0f;  // degrees turned per frame, eased towards the wanted speed
    float y = 0.0f;
    bool IsRotate = true;  // drift while not touched
    bool canrotate = false;
    static engine::Ref<CameraRotate> instance;

    void awake() override;
    void update() override;
    void set_canrotate(bool on) override { canrotate = on; }

    void ToSetCanRotate(bool toSet);
};
