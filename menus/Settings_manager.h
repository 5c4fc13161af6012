#pragma once
// Settings_manager: music and sound volumes, look sensitivity and the side of the
// on-screen controls. Every change is stored at once. Restore purchases brings back the
// store's non-consumables this profile has no record of.

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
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
    engine::Ref<engine::Button> RestorePurchasesBTN;
    engine::Ref<engine::Text> RestorePurchasesText;  // how the restore ended

    void Initialize() override;
    void SetControlSide(engine::Button* PressedBTN);
    void ChangeSesitvity();
    void RestorePurchases();

  private:
    void ShowSide(int side);
};
