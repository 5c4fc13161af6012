#pragma once
// DismemberOnShot: one hittable body part of a zombie. Every weapon hurts a zombie only
// through OnShot_hit on the struck part; true means this call killed a living zombie.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/common/receivers.h"

namespace engine {
class Animator;
}

class DismemberOnShot : public engine::Behaviour, public game::ShotTarget {
public:
    engine::Ref<engine::GameObject> Rootparent;  // holds Enmy_Stats_Script and the animator
    engine::Ref<engine::Animator> _animator;
    bool ISSpecialZombie = false;  // never ragdolls
    bool ISHEAD = false;
    bool ISBody = false;
    bool ISLeg = false;
    bool ISDetachable = false;
    float Damagedelt = 20.0f;  // damage the part takes before it is severed
    engine::Prefab Parts;        // severed piece
    engine::Prefab OutBlood;     // stump blood
    engine::Prefab ImpactBlood;  // hit splash
    std::vector<engine::Ref<engine::GameObject>> Eyes;
    std::vector<engine::Ref<engine::GameObject>> DisableParts;
    engine::Prefab UITEXT;  // floating "Head Shot"
    bool ISRightHand = false;
    bool ISLeftHand = false;

    void start() override;

    bool OnShot_hit(float GunDamage, float PushForceX) override;

private:
    void Z_Death(float PushForceX);
    engine::Animator* Anim();
};
