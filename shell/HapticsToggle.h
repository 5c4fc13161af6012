#pragma once
// HapticsToggle: the settings' vibration switch. Shows "On"/"Off" on its button, flips and
// stores the profile setting on a press, and gives a short buzz when turned on.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class HapticsToggle : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> ToggleBTN;
    engine::Ref<engine::Text> StateText;

    void awake() override;
    void Toggle();
    void Refresh();
};
