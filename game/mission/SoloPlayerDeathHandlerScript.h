#pragma once
// SoloPlayerDeathHandlerScript: holds the player's animator for the scene; no behaviour
// of its own.

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class SoloPlayerDeathHandlerScript : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> playerAnimator;
};
