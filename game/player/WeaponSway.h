/*
 * Holds the sway settings: each gain has a matching limit on position or tilt, and a smoothing
 * rate that update multiplies by frame time, so higher rates follow faster.
 */
#pragma once
// WeaponSway: the weapon rig lags and tilts against the look movement.

#include "engine/core/component.h"
#include "engine/math/math.h"

class WeaponSway : public engine::Behaviour {
public:
    float amount = 0.045f;
    float maxAmount = 0.08f;
    float smoothAmount = 6.0f;
    float rotationAmount = 4.0f;
    float maxRotationmount = 5.0f;
    float smoothRotation = 12.0f;
    bool rotationX = true;
    bool rotationY = true;
    bool rotationZ = true;
    engine::Vec3 initialPosition{0.0f};
    engine::Quat initialRotation{1, 0, 0, 0};
    float InputX = 0.0f;
    float InputY = 0.0f;

    void start() override;
    void update() override;
};
