#pragma once
// Thrown_obj_Script: the object a zombie throws at the player. A second after it lands it
// bursts, hurting the player in reach and jolting the view, unless it was shot first. One
// that bursts with nobody in reach lies a few seconds, then is removed.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/world.h"

namespace engine {
class Collider;
}

class Thrown_obj_Script : public engine::Behaviour {
public:
    float ObjectHealth = 0.0f;
    float Impact_radius = 5.0f;
    engine::Prefab DustParticle;
    bool Destroyed = false;
    /// Seconds a throw that burst out of everyone's reach lies before it is removed.
    static constexpr float kMissLies = 3.0f;

    void awake() override;
    /// The object was shot: it bursts into dust and hurts nobody.
    void Take_Hit();

private:
    engine::Coroutine fuse();
    engine::Coroutine jolt();
};
