#pragma once
// Settings_manager: music and sound volumes, look sensitivity and the side of the
// on-screen controls. Every change is stored at once.

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "menus/Canves_variables.h"

class Settings_manager : public Canves_variables {
  public:
    engine::Ref<engine::Slider> MusicSlider;  // the audio manager's MusicSlider too
    engine::Ref<engine::Slider> SoundSlider;  // the audio manager's SoundSlider too
    engine::Ref<engine::Slider> SenstivitySlider;
    engine::Ref<engine::Button> RightScreenSetBTN;
    engine::Ref<engine::GameObject> RighScreenSettTick;
    engine::Ref<engine::Button> LeftScreenSetBTN;
    engine::Ref<engine::GameObject> LeftScreenSetTick;

    void Initialize() override;
    void SetControlSide(engine::Button* PressedBTN);
    void ChangeSesitvity();

  private:
    void ShowSide(int side);
};
