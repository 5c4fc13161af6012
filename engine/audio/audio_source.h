#pragma once
// Plays one clip at a time. Playback runs in real time (the time scale does not slow
// it); a non-looping clip stops by itself after length / pitch seconds.
// Headless runs keep the same state without making sound.
//
// A source with spatial_blend 1 sounds from its place in the world (its object's position,
// or the place given to play_at) and falls off with distance to the listener: full volume
// within min_distance, inverse-distance beyond, no further fall-off past max_distance.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/core/component.h"

namespace engine {

/// Who keeps a voice when the output has too few: a higher one takes a lower one's voice,
/// the quieter (farther) first among equals. Keep is never stolen (the player's own shots
/// and hurt sounds; music and voice lines are kept whatever their priority).
enum class AudioPriority { Low, Normal, High, Keep };

class AudioSource : public Behaviour {
public:
    ClipRef clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;
    bool loop = false;
    bool play_on_awake = false;
    bool mute = false;
    AudioBus bus = AudioBus::Effects;
    /// False when `volume` already holds the settings' volume (the audio manager's rows).
    bool follows_bus = true;
    float spatial_blend = 0.0f;  // 0: at the listener, 1: placed in the world
    float min_distance = 2.0f;   // metres
    float max_distance = 60.0f;
    AudioPriority priority = AudioPriority::Normal;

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
    /// Plays `clip` from its start at a place in the world (made spatial); later plays
    /// sound from there too until clear_place().
    void play_at(Vec3 where);
    void clear_place() { has_place_ = false; }
    bool spatial() const { return spatial_blend > 0.5f; }
    /// Where the source sounds from: the place given to play_at, else its object.
    Vec3 world_position() const;
    bool is_playing() const;
    /// Seconds into the clip.
    float time() const;

    /// Backend data (the voice playing it, 0 none), owned by the sound output.
    std::uint32_t backend_source = 0;

private:
    bool playing_ = false;
    bool paused_ = false;
    double started_at_ = 0.0;  // real time, seconds
    double paused_offset_ = 0.0;
    bool has_place_ = false;
    Vec3 place_{0.0f};
};

}  // namespace engine
