#pragma once
// Difficulty_Settings: the Easy / Normal / Hard switch of the settings screen; each press
// moves to the next level. Stored in the profile at once; the next mission scales its
// zombies by it.

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class Difficulty_Settings : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> DifficultyBTN;
    engine::Ref<engine::Text> DifficultyText;  // "Difficulty: Normal"

    void awake() override;
    void Choose(int level);

  private:
    void Show(int level);
};
