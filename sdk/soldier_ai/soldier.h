#pragma once
// Soldier-AI package stand-in: soldiers and their health.
//
// A soldier walks to its target until it is within firing range, faces it and fires at
// its fire rate while it has a clear line; what a shot does is the owner's business
// (`on_fire`), so the package knows nothing of the game. Its health answers the
// "Damage" message (a float) and reports changes and death through its events.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace sdk::soldier_ai {

class Health : public engine::Behaviour {
public:
    Health();

    float health = 100.0f;      // current
    float max_health = 100.0f;  // full

    bool dead() const { return dead_; }
    /// Lowers health (never below 0); the death event runs once, when it reaches 0.
    void damage(float amount);
    void heal(float amount);

    std::vector<std::function<void(float)>> on_damaged;  // the amount taken
    std::vector<std::function<void()>> on_death;

private:
    bool dead_ = false;
};

class Soldier : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> target;
    float move_speed = 2.5f;     // metres per second
    float turn_speed = 240.0f;   // degrees per second
    float fire_range = 25.0f;    // metres
    float keep_distance = 8.0f;  // stops walking this close
    float fire_interval = 0.6f;  // seconds between shots
    std::uint32_t sight_mask = 0xFFFFFFFFu;  // layers that block the line of fire
    /// Called for each shot with the muzzle position and the aim direction.
    std::function<void(engine::Vec3 from, engine::Vec3 dir)> on_fire;
    float eye_height = 1.6f;

    void update() override;
    int shots_fired() const { return shots_; }

private:
    float cooldown_ = 0.0f;
    int shots_ = 0;
};

}  // namespace sdk::soldier_ai
