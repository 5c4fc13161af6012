#pragma once
// GernadeLauncher_GernadeOBJ: a hand or launched grenade. On its first contact it blows
// up: 150 to every zombie part in the blast, barrels set off, thrown objects burst.

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
class Collider;
}

class GernadeLauncher_GernadeOBJ : public engine::Behaviour {
public:
    float Blast_radius = 5.0f;
    engine::Ref<engine::GameObject> GameManagerOBJ;
    engine::Ref<engine::AudioSource> myAudioSource;
    engine::ClipRef ExplodeSound;
    engine::Prefab explosion;
    float PushForce = 100.0f;

    void SetGameManagerOBJ(engine::GameObject* GameManagerOBJ_val) { GameManagerOBJ = GameManagerOBJ_val; }
    void on_collision_enter(const engine::Collision&) override;
    /// The blast itself; also used by the launcher's tests and the on-contact path.
    void Explode();

private:
    bool exploded_ = false;
    std::vector<engine::Collider*> found_;
};
