#include "game/player/Crossbow_ArrowOBj.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers_and_tags.h"
#include "game/player/HitMarker.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/player_links.h"

using namespace engine;

void Crossbow_ArrowOBj::on_collision_enter(const Collision& c) {
    if (c.game_object) Hit(c.game_object);
}

void Crossbow_ArrowOBj::fixed_update() {
    if (hit_) return;
    auto* rb = get_component<Rigidbody>();
    if (!rb || rb->is_kinematic()) return;
    const Vec3 v = rb->velocity();
    const float speed = math::length(v);
    if (speed < 1e-3f) return;
    // From the arrow's centre to a little past its tip at the end of the coming step; only
    // what the arrow's layer collides with counts, so it never strikes its own shooter.
    const float reach = speed * Time::fixed_delta_time + 0.35f;
    const int mine = game_object()->layer();
    PhysicsSystem& ps = Physics::system();
    Physics::raycast_all(transform()->position(), v / speed, ahead_, reach);
    for (const RaycastHit& h : ahead_) {
        GameObject* go = h.collider ? h.collider->game_object() : nullptr;
        if (!go || go == game_object() || go->transform()->is_child_of(transform())) continue;
        if (!ps.layers_collide(mine, go->layer())) continue;
        Hit(go);
        return;
    }
}

void Crossbow_ArrowOBj::Hit(GameObject* struck) {
    if (hit_ || !struck) return;  // first collision only
    hit_ = true;
    if (!(myAudioSource && myAudioSource->is_playing()))
        player_links::play_sound_at("Projectile_Impact", ImpactSound, false, transform()->position());
    log::info(str("Arrow Hits : ", struck->name()));

    Transform* t = transform();
    // Only "Zombie" is tested: an arrow in a head does nothing to the zombie.
    if (struck->compare_tag(game::tags::kZombie)) {
        if (explosion) instantiate(explosion, t->position(), t->rotation());
        // An arrow in a living zombie marks a hit on the HUD, as a bullet does.
        float life = 0.0f;
        if (player_links::enemy_life(struck, life) && life > 0.0f)
            if (auto* marks = World::current().find_object_of_type<HitMarker>()) marks->Show(false);
        if (player_links::zombie_hit(struck, 1000.0f, PushForce)) {
            log::info(str("Gernade From Launcher : Hit name (dead)", struck->name()));
            player_links::score_kill(GameManagerOBJ.get());
        }
    }
    if (struck->compare_tag(game::tags::kBarrel)) player_links::barrel_hit(struck, 1000.0f);
    if (struck->compare_tag(game::tags::kThownObj))
        if (auto* th = struck->get_component<Thrown_obj_Script>()) th->Take_Hit();
    World::current().destroy(game_object());
}
