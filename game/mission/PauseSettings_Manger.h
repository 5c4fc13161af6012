#pragma once
// PauseSettings_Manger: the mission's pause menu. Resume, Restart and Home, and the
// in-mission settings: music and sound volume, look sensitivity and the side of the screen
// the touch controls sit on. It also applies the saved control side when the mission starts.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"

class PauseSettings_Manger : public engine::Behaviour {
public:
    PauseSettings_Manger();

    engine::Ref<engine::Slider> MusicSlider;       // 0..1
    engine::Ref<engine::Slider> SoundSlider;       // 0..1
    engine::Ref<engine::Slider> SenstivitySlider;  // stored as value x 3
    engine::Ref<engine::Button> RightScreenSetBTN;
    engine::Ref<engine::GameObject> RighScreenSettTick;
    engine::Ref<engine::Button> LeftScreenSetBTN;
    engine::Ref<engine::GameObject> LeftScreenSetTick;
    engine::Ref<engine::Button> ResumeBTN;
    engine::Ref<engine::Button> RestartBTN;
    engine::Ref<engine::Button> HomeBTN;
    engine::Ref<engine::GameObject> FPSScreen;  // hidden while paused
    std::vector<engine::Ref<engine::GameObject>> RightControlSetOBJs;
    std::vector<engine::Ref<engine::GameObject>> LeftControlSetOBJs;
    engine::Ref<engine::GameObject> RageLeftBTN;   // inside the left-hand set
    engine::Ref<engine::GameObject> RageRightBTN;  // inside the right-hand set

    void start() override;
    /// The pause key closes the menu as a finger on Resume would.
    void update() override;

    void onStartSetSideControl();
    void OnResumeBTN();
    void OnRestartBTN();
    void OnHomeBTN();
    /// The left button chooses left (0), the right button right (1).
    void SetControlSide(engine::Button* PressedBTN);
    void ChangeSesitvity();
    void SettingOBJS(const std::vector<engine::Ref<engine::GameObject>>& SideSetX, bool Valx);

private:
    void ApplySide(bool right);
};
