#pragma once
// The sound output on OpenAL Soft, for windowed runs. Sounds are not positional: every
// source plays at the listener, at its own volume and pitch, scaled by the master volume.
// Install with Audio::install(&output) after open(); add AudioSync to the world so that
// field changes (volume, pitch, loop, mute) reach the device each frame.

#include <memory>
#include <string>

#include "engine/audio/audio_output.h"
#include "engine/core/world.h"

namespace engine {

class OpenAlOutput final : public AudioOutput {
public:
    OpenAlOutput();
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
    void suspend(bool on) override;
    /// Stops (or restarts) the device's mixing altogether. Safe from any thread: a phone's
    /// system thread calls it when the app leaves, before the game's loop hears of it.
    /// False when the device cannot pause (no ALC_SOFT_pause_device).
    bool pause_device(bool on);

    /// Sources and one-shot voices currently playing on the device.
    int playing_voices() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Calls Audio::output().sync() once per frame (Phase::Render).
class AudioSync final : public System {
public:
    explicit AudioSync(World& w) { w.subscribe(Phase::Render, this); }
    void run(Phase) override { Audio::output().sync(); }
};

}  // namespace engine
