#pragma once
// playerrotate: turns the player about the vertical axis (yaw) from the look pad, within
// the mission's turn limits, with a kick-back that builds up and bleeds off, view jolts
// (dorecoil) and the twist buttons that snap to the mission's focus points.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/button.h"

class playerrotate : public engine::Behaviour {
public:
    playerrotate();

    float sensitivityX = 6.0f;
    float minimumX = -360.0f;  // yaw limits, degrees
    float maximumX = 360.0f;
    float rotationX = 0.0f;
    float aimSens = 2.0f;
    float normalSens = 6.0f;
    bool climbing = false;
    float smooth = 0.5f;
    bool stop = false;
    engine::Ref<engine::Button> TwistPlayerRightSetBTN;
    engine::Ref<engine::Button> TwistPlayerLeftSetBTN;
    /// Focus directions: x a yaw, y a pitch, degrees.
    std::vector<engine::Vec3> FocusPoints;
    int FocusI = 0;
    int FocusX = 0;
    float offsetX = 0.0f;
    float totalOffsetX = 0.0f;
    float resetSpeed = 1.0f;
    float resetDelay = 0.0f;
    float maxKickback = 0.0f;
    float smoothFactor = 2.0f;
    engine::Quat tRotation{1, 0, 0, 0};
    engine::Vec3 ladderforward{0.0f};
    engine::Quat originalRotation{1, 0, 0, 0};
    bool climb = false;
    std::vector<engine::Quat> temp;
    engine::Quat smoothRotation{1, 0, 0, 0};
    engine::Quat ladderrotation{1, 0, 0, 0};

    void start() override;
    void update() override;

    /// View jolt: the yaw target moves by frame time * recoil * 20 degrees.
    void dorecoil(float recoil);
    void ChangeFocusPlayer();
    float Get_focusPointY() const;

    /// Wraps once into -360..360, then limits to [lo, hi].
    static float ClampAngle(float angle, float lo, float hi);
};
