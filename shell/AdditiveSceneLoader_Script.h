#pragma once
// AdditiveSceneLoader_Script: at a mission scene's first frame, adds the touch-controls
// scene "Controller" through the scene's LeverLoader_Script.

#include "engine/core/component.h"

class AdditiveSceneLoader_Script : public engine::Behaviour {
  public:
    static constexpr const char* kControlsScene = "Controller";

    void start() override;
};
