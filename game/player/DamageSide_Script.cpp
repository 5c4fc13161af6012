/*
 * Puts a randomly turned scratch image on the panel when a zombie enters, then ignores further
 * entries until ResetTimeDely reopens the gate. AttackedShake is separate: it kicks the view one
 * way and back.
 */
#include "game/player/DamageSide_Script.h"

#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "game/common/layers_and_tags.h"
#include "game/player/playerrotate.h"

using namespace engine;

DamageSide_Script::DamageSide_Script() {
    // invoke below finds the method by this name, so the two strings must match.
    expose("ResetTimeDely", [this] { ResetTimeDely(); });
    expose("AttackedShake", [this] { start_coroutine(AttackedShake()); });
}

void DamageSide_Script::on_trigger_enter(Collider& other) {
    if (!other.game_object()->compare_tag(game::tags::kZombie) || !TimeDelyCheck) return;
    // Closed even when there is no ScratchImg to show.
    TimeDelyCheck = false;
    if (ScratchImg) {
        static constexpr float kTurns[] = {-30.0f, 0.0f, 100.0f};
        const float turn = kTurns[Random::range(0, 3)];
        if (GameObject* mark = instantiate(ScratchImg)) {
            Transform* mt = mark->transform();
            mt->set_position(transform()->position());
            mt->set_rotation(math::angle_axis(turn, math::forward()));
            if (DamagePanal) mt->set_parent(DamagePanal->transform(), false);
        }
    }
    invoke("ResetTimeDely", 2.0f);
}

Coroutine DamageSide_Script::AttackedShake() {
    Ref<playerrotate> look = find_object_of_type<playerrotate>();
    const float first = IsRightCube ? -10.0f : 10.0f;
    if (look) look->dorecoil(first);
    co_await real_seconds(0.1f);
    // The opposite kick cancels the first: -10 then 10 on the right side, 10 then -10 on the
    // other.
    if (look) look->dorecoil(-first);
    co_await real_seconds(0.1f);
}
