#pragma once
// CutSceneZombiePos: slides a cut-scene zombie towards its mark once started. It eases
// in, covering a fixed share of what is left each second, and never stops by itself.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

class CutSceneZombiePos : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> EndPosZom;
    float LerpTime = 0.0f;  // share of the remaining way per second of game time
    bool ZombieStarrmovie = false;

    void update() override;

    void StartMoveZomb();
};
