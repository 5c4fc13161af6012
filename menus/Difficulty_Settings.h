#pragma once
// Difficulty_Settings: the Easy / Normal / Hard choice of the settings screen. The chosen
// level is stored in the profile at once; the next mission scales its zombies by it.

#include <array>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"

class Difficulty_Settings : public engine::Behaviour {
  public:
    std::array<engine::Ref<engine::Button>, 3> LevelBTNs;      // Easy, Normal, Hard
    std::array<engine::Ref<engine::GameObject>, 3> LevelTicks;  // shown on the chosen one

    void awake() override;
    void Choose(int level);

  private:
    void Show(int level);
};
