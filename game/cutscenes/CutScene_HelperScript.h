#pragma once
// CutScene_HelperScript: switches on the animators of the doors of the tutorial's intro
// and of the city-corner shutter, which stay off in the scene until their intro starts.

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class CutScene_HelperScript : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> Door1;
    engine::Ref<engine::Animator> Door2;
    engine::Ref<engine::Animator> Shutter;

    void ActiveDoorsFor_TutorialCutScene();
    void ActiveShutterFor_CityCorner1();
};
