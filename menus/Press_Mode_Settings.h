#pragma once
// Press_Mode_Settings: hold or toggle for aim and crouch, two switches on the settings
// screen. Aim is held by default; crouch switches with each press by default (the game's
// own way), held when the player picks it. Stored in the profile at once; the run reads
// them into the input's press modes.

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class Press_Mode_Settings : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> AimModeBTN;
    engine::Ref<engine::Text> AimModeText;  // "Aim: Hold" / "Aim: Toggle"
    engine::Ref<engine::Button> CrouchModeBTN;
    engine::Ref<engine::Text> CrouchModeText;  // "Crouch: Toggle" / "Crouch: Hold"

    void awake() override;

  private:
    void Show();
};
