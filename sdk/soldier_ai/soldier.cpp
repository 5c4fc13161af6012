/*
 * Runs a soldier's frame and its health. Each update turns and walks on the ground plane, then
 * counts the cooldown down and fires only if range, cooldown and line of sight all allow it. A
 * Health component on the same object stops all of this once it is dead.
 */
#include "sdk/soldier_ai/soldier.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"

namespace sdk::soldier_ai {

Health::Health() {
    on_message("Damage", [this](const engine::MessageArg& a) { damage(engine::arg_as<float>(a)); });
}

void Health::damage(float amount) {
    if (dead_ || amount <= 0.0f) return;
    health -= amount;
    if (health < 0.0f) health = 0.0f;
    for (auto& f : on_damaged) f(amount);
    // Checked after the damage handlers, so a handler that heals can still prevent the death.
    if (health <= 0.0f) {
        dead_ = true;
        for (auto& f : on_death) f();
    }
}

void Health::heal(float amount) {
    if (dead_ || amount <= 0.0f) return;
    health = health + amount > max_health ? max_health : health + amount;
}

void Soldier::update() {
    if (!target) return;
    if (auto* h = get_component<Health>(); h && h->dead()) return;
    engine::Transform* t = transform();
    const float dt = engine::Time::delta_time();
    engine::Vec3 to = target->position() - t->position();
    to.y = 0.0f;
    const float dist = engine::math::length(to);
    if (dist > 1e-4f)
        t->set_rotation(engine::math::rotate_towards(t->rotation(), engine::math::look_rotation(to), turn_speed * dt));
    // The step is cut to the distance left: at 8.02 m with keep_distance 8, a step of 0.04 m
    // becomes 0.02 m, so the soldier does not overshoot.
    if (dist > keep_distance) t->set_position(t->position() + (to / dist) * std::min(move_speed * dt, dist - keep_distance));

    // Counts down out of range too, so a soldier that has waited long enough can fire as soon as
    // it walks into range.
    cooldown_ -= dt;
    if (dist > fire_range || cooldown_ > 0.0f) return;
    const engine::Vec3 eye = t->position() + engine::Vec3(0.0f, eye_height, 0.0f);
    const engine::Vec3 aim = target->position() - eye;
    const float aim_len = engine::math::length(aim);
    if (aim_len < 1e-4f) return;
    const engine::Vec3 dir = aim / aim_len;
    // Hold fire while something else stands in the way.
    engine::RaycastHit hit;
    if (engine::Physics::raycast(eye, dir, hit, aim_len, sight_mask) && hit.transform &&
        !hit.transform->is_child_of(target.get()) && hit.transform != target.get())
        return;
    cooldown_ = fire_interval;
    ++shots_;
    if (on_fire) on_fire(eye, dir);
}

}  // namespace sdk::soldier_ai
