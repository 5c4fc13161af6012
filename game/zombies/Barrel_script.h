#pragma once
// Barrel_script: an exploding barrel. Weapons wear its health down; at zero it blows up,
// hurting the zombie parts in reach, setting off other barrels at once and reporting its
// kills to the score.

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/common/receivers.h"

namespace engine {
class Collider;
}

class Barrel_script : public engine::Behaviour, public game::BarrelTarget {
public:
    float BarrelHealth = 100.0f;
    float Blast_radius = 5.0f;
    engine::ClipRef ExplodeSound;
    engine::Prefab explosion;  // blast effect
    bool Barrel_boomed = false;
    engine::Ref<engine::GameObject> GameManagerOBJ;  // holds the Score_Script

    void Barrel_hit(float HitDamageX) override;

private:
    void Explode();
};
