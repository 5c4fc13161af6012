#pragma once
// explosionForce: the blast effect object. When created it pushes nearby rigid bodies,
// sends "Damage" to nearby enemies and removes itself after waitTime seconds.

#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
}

class explosionForce : public engine::Behaviour {
public:
    float radius = 5.0f;
    float power = 200.0f;
    float waitTime = 5.0f;
    float damage = 150.0f;
    engine::Vec3 myrotation{0.0f};
    bool doDamageOnPlayer = false;

    void awake() override;
};
