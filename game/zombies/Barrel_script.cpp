/*
 * Turns damage into one explosion: Barrel_hit lowers the health and, once it is used up, calls
 * Explode, which damages what the sphere query finds and then destroys the barrel. Barrel_boomed
 * lets this happen only once, even when neighbouring barrels set each other off.
 */
#include "game/zombies/Barrel_script.h"

#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "game/common/feedback.h"
#include "game/common/layers_and_tags.h"
#include "game/common/receivers.h"
#include "game/zombies/DismemberOnShot.h"
#include "shell/Audio_Manager.h"

void Barrel_script::Barrel_hit(float HitDamageX) {
    if (BarrelHealth > 0.0f) BarrelHealth -= HitDamageX;
    if (BarrelHealth <= 0.0f && !Barrel_boomed) {
        Barrel_boomed = true;
        // Untagged first, so neither this blast nor a neighbour's treats it as a barrel again.
        game_object()->set_tag(std::string(game::tags::kUntagged));
        if (Audio_Manager* am = engine::find_object_of_type<Audio_Manager>())
            am->PlaySound_Clip_At("Projectile_Impact", ExplodeSound, false, transform()->position());
        Explode();
    }
}

void Barrel_script::Explode() {
    engine::Transform* t = transform();
    if (explosion) engine::instantiate(explosion, t->position(), t->rotation());
    game::feedback::explosion(t->position());
    // A chain reaction runs a nested query, so each explosion keeps its own list.
    std::vector<engine::Collider*> hits;
    engine::Physics::overlap_sphere(t->position(), Blast_radius, hits);
    // Refs instead of raw pointers, because a neighbour set off inside the loop can get objects
    // destroyed before their turn comes.
    std::vector<engine::Ref<engine::Collider>> found(hits.begin(), hits.end());
    for (auto& c : found) {
        if (!c) continue;
        engine::GameObject* go = c->game_object();
        if (go->compare_tag(game::tags::kZombie)) {
            auto* part = go->get_component<DismemberOnShot>();
            // The push of 0 is below the 100 that Z_Death needs for a ragdoll. A true result means
            // a kill, so the score is refreshed for kills only.
            if (part && part->OnShot_hit(110.0f, 0.0f) && GameManagerOBJ)
                if (auto* score = GameManagerOBJ->get_component<game::ScoreKeeper>()) score->SetCountText();
        } else if (go->compare_tag(game::tags::kBarrel)) {
            if (auto* b = go->get_component<Barrel_script>()) b->Barrel_hit(1000.0f);
        }
    }
    engine::destroy(game_object());
}
