/*
 * Does the whole blast once, in awake: a single sphere query at the object's position feeds both
 * the push and the enemy damage, so bodies arriving later are unaffected while the object waits
 * out its lifetime.
 */
#include "game/player/explosionForce.h"

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "game/common/layers_and_tags.h"

using namespace engine;

void explosionForce::awake() {
    Transform* t = transform();
    t->set_rotation(math::euler(myrotation));
    World::current().destroy(game_object(), waitTime);
    const Vec3 at = t->position();
    for (Collider* c : Physics::overlap_sphere(at, radius)) {
        if (Rigidbody* rb = c->attached_rigidbody()) rb->add_explosion_force(power, at, radius, 3.0f);
        if (c->game_object()->layer() == game::layers::kEnemy) c->game_object()->send_message_upwards("Damage", damage);
    }
}
