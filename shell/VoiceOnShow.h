#pragma once
// VoiceOnShow: speaks its line each time its object is shown (a tutorial hint panel).
// Voice bus, at the listener; the line stops when the panel goes away.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class VoiceOnShow : public engine::Behaviour {
  public:
    engine::ClipRef Line;
    engine::Ref<engine::AudioSource> Speaker;  // made on awake when not given

    void awake() override;
    void on_enable() override;
};
