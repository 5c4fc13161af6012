#pragma once
// Gyro_Settings: the settings screen's row for gyro aim, a switch (off by default) and its
// sensitivity. Both are stored in the profile at once; the window's devices read them.

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"

class Gyro_Settings : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> GyroAimBTN;
    engine::Ref<engine::Text> GyroAimText;  // "On" / "Off"
    engine::Ref<engine::Slider> GyroSensitivitySlider;  // 0..1 shows 0.1..2

    static constexpr float kDefaultSensitivity = 1.0f;
    static constexpr float kLowestSensitivity = 0.1f;
    static constexpr float kHighestSensitivity = 2.0f;

    void awake() override;

  private:
    void Show();
};
