#pragma once
// Quality_Settings: the Low / Medium / High graphics switch of the settings screen; each
// press moves to the next preset. Stored in the profile at once; shadows, decals and draw
// distance change now, texture sizes with the next level loaded.

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class Quality_Settings : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> QualityBTN;
    engine::Ref<engine::Text> QualityText;  // "Graphics: Medium"

    void awake() override;
    void Choose(int level);

  private:
    void Show(int level);
};
