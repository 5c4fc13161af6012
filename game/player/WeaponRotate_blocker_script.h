#pragma once
// WeaponRotate_blocker_script: switches touch-turning of the cut-scene orbit camera off
// (IsIntriggered) and on again (IsOuttriggered); scene events call it.

#include "engine/core/component.h"

class WeaponRotate_blocker_script : public engine::Behaviour {
public:
    WeaponRotate_blocker_script();
    void IsIntriggered();
    void IsOuttriggered();
};
