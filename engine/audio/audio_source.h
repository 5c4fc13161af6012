#pragma once
// Plays one clip at a time. Playback runs in real time (the time scale does not slow
// it); a non-looping clip stops by itself after length / pitch seconds.
// Headless runs keep the same state without making sound.

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    ClipRef clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;
    bool loop = false;
    bool play_on_awake = false;
    bool mute = false;

    void awake() override;
    void on_disable() override;
    void on_destroy() override;

    /// Plays `clip` from its start, cutting what this source was playing.
    void play();
    void stop();
    void pause();
    void unpause();
    /// Fire and forget on top of whatever plays; does not change `clip` or is_playing().
    void play_one_shot(const ClipRef& c, float volume_scale = 1.0f);
    bool is_playing() const;
    /// Seconds into the clip.
    float time() const;

    /// Backend data (a source id), owned by the sound output.
    std::uint32_t backend_source = 0;

private:
    bool playing_ = false;
    bool paused_ = false;
    double started_at_ = 0.0;  // real time, seconds
    double paused_offset_ = 0.0;
};

}  // namespace engine
