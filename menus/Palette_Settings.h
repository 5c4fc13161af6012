#pragma once
// Palette_Settings: the settings screen's switch between the HUD's standard colours and a
// colour-blind-safe set for its health, rage and hit cues ("HUD_Palette", stored at once).

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class Palette_Settings : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> ColoursBTN;
    engine::Ref<engine::Text> ColoursText;  // "Colours: Standard" / "Colours: Safe"

    void awake() override;

  private:
    void Show();
};
