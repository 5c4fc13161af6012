#pragma once
// TrainCut_Scene_Script: the intro of mission 4, the train (flag "LV5").
// Sits switched off on the cut-scene camera; the mission bootstrap switches it on, which
// starts the intro. The cut-scene work adds the intro itself.

#include "engine/core/component.h"

class TrainCut_Scene_Script : public engine::Behaviour {
  public:
};
