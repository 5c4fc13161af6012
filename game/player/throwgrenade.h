#pragma once
// throwgrenade: the grenade-throw rig. Holds the player's grenade count (kept in the
// profile), plays the throw and launches a grenade a moment later.

#include <string>

#include "engine/anim/clip_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"

class throwgrenade : public engine::Behaviour {
public:
    throwgrenade();

    int GernadeCount = 0;
    engine::Ref<engine::Text> grenadeLtext;
    engine::Ref<engine::Text> grenadeRtext;
    float throwforce = 200.0f;
    float ejectdelay = 1.0f;
    engine::Prefab projectile;  // carries GernadeLauncher_GernadeOBJ
    engine::ClipRef throwSound;
    engine::Ref<engine::GameObject> GameManagerOBJ_val;
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::ClipPlayer> myanimation;
    engine::Ref<engine::Transform> grenadeThrowPosition;

    void awake() override;

    void throwstuff();
    void ResetGernadeCount();

private:
    engine::Coroutine launch(float delay);
};
