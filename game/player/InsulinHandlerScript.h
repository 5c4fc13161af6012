#pragma once
// InsulinHandlerScript: the melee rig the weapons show for a quick strike. Answers the
// "melee" message with a random attack clip and, after firedelay, a melee ray.

#include <string>
#include <vector>

#include "engine/anim/clip_player.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"

class raycastfire;

class InsulinHandlerScript : public engine::Behaviour {
public:
    InsulinHandlerScript();

    engine::ClipRef attackSound;
    engine::Ref<engine::AudioSource> myAudioSource;
    std::vector<std::string> attackAnims;  // clip names
    engine::Ref<engine::Transform> rayfirer;
    engine::Ref<raycastfire> weaponfirer;
    engine::Ref<engine::ClipPlayer> myanimation;
    float firedelay = 0.2f;

    void awake() override;
    void melee();

private:
    engine::Coroutine strike();
};
