/*
 * Runs a throw from request to launch: throwstuff() checks the count and the animation, starts
 * sound and clip, and leaves the rest to the launch() coroutine. The count is loaded from the
 * profile in awake(), and saved and shown again after each launch.
 */
#include "game/player/throwgrenade.h"

#include "engine/physics/rigidbody.h"
#include "game/common/profile_keys.h"
#include "game/player/GernadeLauncher_GernadeOBJ.h"
#include "game/player/player_links.h"
#include "game/player/weaponselector.h"

using namespace engine;

throwgrenade::throwgrenade() {
    on_message("throwstuff", [this](const MessageArg&) { throwstuff(); });
    expose("ResetGernadeCount", [this] { ResetGernadeCount(); });
}

void throwgrenade::awake() {
    if (!myanimation) myanimation = get_component<ClipPlayer>();
    GernadeCount = game::profile::get_int(game::profile::kPlayerGernades, 0);
    ResetGernadeCount();
}

// Changes no count; it only writes the current one to both labels.
void throwgrenade::ResetGernadeCount() {
    weaponselector::show_number(grenadeLtext.get(), GernadeCount);
    weaponselector::show_number(grenadeRtext.get(), GernadeCount);
}

void throwgrenade::throwstuff() {
    if (!player) player = find("playerController");
    // A clip still playing blocks another throw; without a clip player the rig counts as idle.
    const bool idle = !myanimation || !myanimation->is_playing();
    if (!idle || GernadeCount <= 0) return;
    player_links::play_sound("Throw_gernade_sound", throwSound, false);
    if (myanimation) myanimation->play("throwAnim");
    start_coroutine(launch(0.4f));
}

Coroutine throwgrenade::launch(float delay) {
    co_await seconds(delay);
    // Leaving here or on a failed spawn costs no grenade, as the count drops only at the end.
    if (!projectile || !grenadeThrowPosition) co_return;
    GameObject* g = instantiate(projectile, grenadeThrowPosition->position(), grenadeThrowPosition->rotation());
    if (!g) co_return;
    if (auto* obj = g->get_component<GernadeLauncher_GernadeOBJ>()) obj->SetGameManagerOBJ(GameManagerOBJ_val.get());
    // The Ref is tested again after the wait because the grenade may be gone by then.
    Ref<GameObject> made = g;
    co_await next_frame();
    if (made)
        if (auto* rb = made->get_component<Rigidbody>())
            rb->add_relative_force(Vec3(0.0f, 0.25f * throwforce, throwforce));
    // Spent even if the grenade vanished during that frame.
    --GernadeCount;
    game::profile::set_int(game::profile::kPlayerGernades, GernadeCount);
    ResetGernadeCount();
}
