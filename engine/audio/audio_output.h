#pragma once
// The sound output behind every AudioSource. The null output (default) makes no sound;
// the OpenAL output is installed by the app in windowed runs.

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioSource;
class World;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void play(AudioSource& s, double offset_seconds) = 0;
    virtual void stop(AudioSource& s) = 0;
    virtual void pause(AudioSource& s) = 0;
    /// Volume, pitch, loop or mute changed.
    virtual void update(AudioSource& s) = 0;
    virtual void play_one_shot(AudioSource& s, const ClipRef& c, float volume) = 0;
    /// The source is going away.
    virtual void release(AudioSource& s) = 0;
    /// Once per frame: pick up field changes (volume, pitch, loop, mute, master volume)
    /// that gameplay made without telling the output.
    virtual void sync() {}
    /// The app went to the background (true) or came back: cut one-shot voices and stay
    /// silent until it is back.
    virtual void suspend(bool on) {}
};

namespace Audio {
/// Installs the output (not owned); null goes back to the silent one.
void install(AudioOutput* out);
AudioOutput& output();
/// Master volume applied by the output, 0..1.
void set_master_volume(float v);
float master_volume();

/// The app goes to the background: every playing source of the world pauses, one-shot
/// voices are cut and the output stays silent until resume(). Once only until resumed.
void suspend(World& w);
/// Unpauses the sources suspend() paused (not those stopped or played again since) and
/// lets the output sound again.
void resume();
bool suspended();
}  // namespace Audio

}  // namespace engine
