#pragma once
// BridgeCut_Scene_Script: the intro of mission 3, the bridge (flag "LV4").
// Sits switched off on the cut-scene camera; the mission bootstrap switches it on, which
// starts the intro. The cut-scene work adds the intro itself.

#include "engine/core/component.h"

class BridgeCut_Scene_Script : public engine::Behaviour {
  public:
};
