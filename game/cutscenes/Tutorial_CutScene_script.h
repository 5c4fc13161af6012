#pragma once
// Tutorial_CutScene_script: the intro of mission 0, the tutorial (flag "LV1").
// Sits switched off on the cut-scene camera; the mission bootstrap switches it on, which
// starts the intro. The cut-scene work adds the intro itself.

#include "engine/core/component.h"

class Tutorial_CutScene_script : public engine::Behaviour {
  public:
};
