#pragma once
// The sound output behind every AudioSource. The null output (default) makes no sound;
// the OpenAL output is installed by the app in windowed runs.

#include "engine/audio/audio_clip.h"
#include "engine/math/math.h"

namespace engine {

class AudioSource;
class World;

/// The mixer's buses: each source sends to one; the settings' volumes set the bus gains.
enum class AudioBus { Music, Effects, Voice };

/// Where the player hears from: the camera's place and facing.
struct AudioListenerPose {
    Vec3 position{0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
};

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
    /// The listener moved (once per frame, before sync).
    virtual void set_listener(const AudioListenerPose&) {}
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
/// Bus gain 0..1 (1 until set), applied to the sources that send to the bus.
void set_bus_volume(AudioBus bus, float v);
float bus_volume(AudioBus bus);
const char* bus_name(AudioBus bus);
/// What the output multiplies a source's volume by: master, and the bus unless the
/// source's own volume already carries the setting.
float mix_gain(const AudioSource& s);

/// The app goes to the background: every playing source of the world pauses, one-shot
/// voices are cut and the output stays silent until resume(). Once only until resumed.
void suspend(World& w);
/// Unpauses the sources suspend() paused (not those stopped or played again since) and
/// lets the output sound again.
void resume();
bool suspended();
}  // namespace Audio

}  // namespace engine
