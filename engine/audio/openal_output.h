#pragma once
// The sound output on OpenAL Soft, for windowed runs. A spatial source sounds from its
// place with inverse-distance fall-off (clamped to its min and max distance) and is panned
// about the listener; others play at the listener. Gains are volume x bus x master.
// Install with Audio::install(&output) after open(); add AudioSync to the world so that
// field changes (volume, pitch, loop, mute, places) and the listener reach the device each frame.
//
// A phone's mixer gives 32-64 sources, so the output plays on a fixed pool of voices made
// at open (the device is asked for no more). A few are held back for the fade-out of a
// stolen voice: a play that finds the rest busy takes the voice of the lowest-priority,
// quietest sound if it outranks it (that one fades out over a few hundredths of a second
// instead of clicking off), else it is dropped. Nothing is allocated per play.

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_output.h"
#include "engine/core/world.h"

namespace engine {

class OpenAlOutput final : public AudioOutput {
public:
    struct Options {
        int voices = 32;             // sources opened on the device, fade tails included
        int fade_voices = 4;         // of those, held back for stolen voices fading out
        float fade_seconds = 0.03f;  // a stolen or stopped voice's fade-out
    };
    OpenAlOutput();
    explicit OpenAlOutput(const Options& o);
    ~OpenAlOutput() override;

    /// Opens the default device (or the named one). No device: a warning and false;
    /// the caller keeps the silent output.
    bool open(const std::string& device = "");
    void close();
    bool is_open() const;

    void play(AudioSource& s, double offset_seconds) override;
    void stop(AudioSource& s) override;
    void pause(AudioSource& s) override;
    void update(AudioSource& s) override;
    void play_one_shot(AudioSource& s, const ClipRef& c, float volume) override;
    void release(AudioSource& s) override;
    void sync() override;
    void set_listener(const AudioListenerPose& p) override;
    void suspend(bool on) override;
    /// Stops (or restarts) the device's mixing altogether. Safe from any thread: a phone's
    /// system thread calls it when the app leaves, before the game's loop hears of it.
    /// False when the device cannot pause (no ALC_SOFT_pause_device).
    bool pause_device(bool on);

    /// Voices currently playing on the device (fading ones included).
    int playing_voices() const;
    /// The pool's size (0 before open).
    int voice_count() const;
    /// Plays refused for want of a voice, and voices taken from a lower sound, since open.
    long dropped() const;
    long stolen() const;
    /// The source has a voice and is not fading out: it is heard.
    bool audible(const AudioSource& s) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Once per frame (Phase::Render): hands the listener's pose to the output, then syncs it.
class AudioSync final : public System {
public:
    explicit AudioSync(World& w) { w.subscribe(Phase::Render, this); }
    /// The object the player hears from (the app sets the main camera); none: the origin.
    std::function<const Transform*()> listener;
    void run(Phase) override;
};

}  // namespace engine
