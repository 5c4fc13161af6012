#include "game/player/GernadeLauncher_GernadeOBJ.h"

#include "engine/physics/physics.h"
#include "game/common/feedback.h"
#include "game/common/layers_and_tags.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/player_links.h"

using namespace engine;

void GernadeLauncher_GernadeOBJ::on_collision_enter(const Collision&) { Explode(); }

void GernadeLauncher_GernadeOBJ::Explode() {
    if (exploded_) return;  // first contact only
    exploded_ = true;
    if (!(myAudioSource && myAudioSource->is_playing()))
        player_links::play_sound_at("Projectile_Impact", ExplodeSound, false, transform()->position());
    Transform* t = transform();
    if (explosion) instantiate(explosion, t->position(), t->rotation());
    game::feedback::explosion(t->position());

    // Each "Zombie" part in reach takes its own 150: a zombie with several parts in the
    // blast is hit several times. Heads are not tagged "Zombie" and are left alone.
    Physics::overlap_sphere(t->position(), Blast_radius, found_);
    for (Collider* c : found_) {
        if (!c) continue;
        GameObject* go = c->game_object();
        if (go->destroy_pending()) continue;
        if (go->compare_tag(game::tags::kZombie)) {
            if (player_links::zombie_hit(go, 150.0f, 0.0f)) player_links::score_kill(GameManagerOBJ.get());
        } else if (go->compare_tag(game::tags::kBarrel)) {
            player_links::barrel_hit(go, 1000.0f);
        } else if (go->compare_tag(game::tags::kThownObj)) {
            if (auto* th = go->get_component<Thrown_obj_Script>()) th->Take_Hit();
        }
    }
    World::current().destroy(game_object());
}
