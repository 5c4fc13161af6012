#pragma once
// ZombieSpawnBOX_Script: marks a spawn box as in a ceiling or under the ground, where
// zombies come in with an entry animation. Scene data only.

#include "engine/core/component.h"

class ZombieSpawnBOX_Script : public engine::Behaviour {
public:
    bool IsCelling = false;
    bool IsUnderGround = false;
};
