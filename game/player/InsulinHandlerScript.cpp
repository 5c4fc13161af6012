/*
 * Plays a melee swing with sound and a random clip, then fires the melee ray after firedelay
 * through strike.
 */
#include "game/player/InsulinHandlerScript.h"

#include "engine/core/random.h"
#include "game/player/raycastfire.h"

using namespace engine;

InsulinHandlerScript::InsulinHandlerScript() {
    on_message("melee", [this](const MessageArg&) { melee(); });
}

void InsulinHandlerScript::awake() {
    if (!myanimation) myanimation = get_component<ClipPlayer>();
    // A weaponfirer that is already set wins over the one found on rayfirer.
    if (rayfirer && !weaponfirer) weaponfirer = rayfirer->get_component<raycastfire>();
}

void InsulinHandlerScript::melee() {
    // Requests during a swing are dropped, not queued. Without a ClipPlayer nothing holds repeats
    // back.
    if (myanimation && myanimation->is_playing()) return;
    if (myAudioSource && attackSound) {
        myAudioSource->pitch = 0.9f + Random::range(0.0f, 0.0999f);
        myAudioSource->clip = attackSound;
        myAudioSource->play();
    }
    if (myanimation && !attackAnims.empty())
        myanimation->play(attackAnims[static_cast<std::size_t>(Random::range(0, static_cast<int>(attackAnims.size())))]);
    start_coroutine(strike());
}

Coroutine InsulinHandlerScript::strike() {
    co_await seconds(firedelay);
    if (weaponfirer) weaponfirer->fireMelee();
}
