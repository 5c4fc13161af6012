#pragma once
// Audio_Variables: one named sound of the audio manager's table.

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

struct Audio_Variables {
    std::string name;  // callers look the row up by it, case-sensitive
    engine::ClipRef clip;
    float vloume = 1.0f;  // designed volume, 0..1
    float pitch = 1.0f;
    bool loop = false;
    bool awake = false;                       // plays the moment the manager creates its source
    bool Settings = false;                    // follows the sound-effects volume
    float offsetvalue = 0.0f;                 // set at start: 1 - vloume
    engine::Ref<engine::AudioSource> source;  // made by the manager
};
