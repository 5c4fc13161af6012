#include "game/player/Thrown_obj_Script.h"

#include "engine/physics/physics.h"
#include "game/common/layers_and_tags.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"

using namespace engine;

void Thrown_obj_Script::awake() { start_coroutine(fuse()); }

Coroutine Thrown_obj_Script::fuse() {
    co_await seconds(1.0f);
    if (Destroyed) {
        World::current().destroy(game_object());
        co_return;
    }
    bool hurt = false;
    for (Collider* c : Physics::overlap_sphere(transform()->position(), Impact_radius)) {
        if (!c->game_object()->compare_tag(game::tags::kPlayer)) continue;
        if (auto* pc = c->game_object()->get_component<playercontroller>()) {
            pc->Damage(10.0f, nullptr);  // no attacker: no direction marker
            hurt = true;
        }
    }
    if (hurt) {
        co_await jolt();
        co_return;
    }
    // A miss lies where it fell for a moment (still there to be shot), then goes: left for
    // good, a long mission's throws would pile up as bodies the physics steps every frame.
    World::current().destroy(game_object(), kMissLies);
}

Coroutine Thrown_obj_Script::jolt() {
    playerrotate* look = find_object_of_type<playerrotate>();
    Ref<playerrotate> keep = look;
    if (keep) keep->dorecoil(-20.0f);
    co_await real_seconds(0.1f);
    if (keep) keep->dorecoil(20.0f);
    co_await real_seconds(0.1f);
    World::current().destroy(game_object());
    Destroyed = true;
}

void Thrown_obj_Script::Take_Hit() {
    if (Destroyed) return;
    Destroyed = true;
    ObjectHealth = 0.0f;
    Transform* t = transform();
    if (DustParticle) instantiate(DustParticle, t->position(), t->rotation());
    World::current().destroy(game_object());
}
