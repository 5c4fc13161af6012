#pragma once
// camerarotate: tilts the view up and down (pitch) from the look pad on the recoil camera,
// a child of the player; adds a faint breathing sway when not aiming.

#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

class camerarotate : public engine::Behaviour {
public:
    float sensitivityY = 6.0f;
    float minimumY = -70.0f;
    float maximumY = 70.0f;
    float rotationY = 0.0f;
    float aimSens = 2.0f;
    float normalSens = 6.0f;
    float smooth = 0.5f;
    bool stop = false;
    float offsetY = 0.0f;
    float totalOffsetY = 0.0f;
    float resetSpeed = 1.0f;
    float resetDelay = 0.0f;
    float maxKickback = 0.0f;
    float smoothFactor = 2.0f;
    engine::Quat tRotation{1, 0, 0, 0};
    float idleSway = 0.01f;
    engine::Quat originalRotation{1, 0, 0, 0};
    std::vector<engine::Quat> temp;
    engine::Quat smoothRotation{1, 0, 0, 0};
    bool FocusChanged = false;

    void start() override;
    void update() override;

    void dorecoil(float recoil);
    void Set_FocusChanged(bool valx) { FocusChanged = valx; }
    bool Get_FocusChanged() const { return FocusChanged; }
};
