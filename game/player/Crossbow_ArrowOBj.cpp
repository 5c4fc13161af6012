#include "game/player/Crossbow_ArrowOBj.h"

#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "game/common/layers_and_tags.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/player_links.h"

using namespace engine;

void Crossbow_ArrowOBj::on_collision_enter(const Collision& c) {
    if (c.game_object) Hit(c.game_object);
}

void Crossbow_ArrowOBj::Hit(GameObject* struck) {
    if (hit_ || !struck) return;  // first collision only
    hit_ = true;
    if (!(myAudioSource && myAudioSource->is_playing()))
        player_links::play_sound("Projectile_Impact", ImpactSound, false);
    log::info(str("Arrow Hits : ", struck->name()));

    Transform* t = transform();
    // Only "Zombie" is tested: an arrow in a head does nothing to the zombie.
    if (struck->compare_tag(game::tags::kZombie)) {
        if (explosion) instantiate(explosion, t->position(), t->rotation());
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
