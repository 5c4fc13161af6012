#pragma once
// Crossbow_ArrowOBj: a flying crossbow arrow. Its first collision hurts what it struck
// (1000 to a "Zombie" part, barrels, thrown objects) and removes the arrow. A fast arrow
// travels further in one physics step than a zombie's limb is thick, so before each step it
// also looks along the stretch it is about to fly and strikes the first thing there.

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

#include <vector>

class Crossbow_ArrowOBj : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> GameManagerOBJ;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::ClipRef ImpactSound;
    engine::Prefab explosion;  // hit effect
    float PushForce = 10.0f;

    void SetGameManagerOBJ(engine::GameObject* GameManagerOBJ_val) { GameManagerOBJ = GameManagerOBJ_val; }
    void on_collision_enter(const engine::Collision& c) override;
    void fixed_update() override;
    /// What the arrow does to the object it struck.
    void Hit(engine::GameObject* struck);

private:
    bool hit_ = false;
    std::vector<engine::RaycastHit> ahead_;
};
