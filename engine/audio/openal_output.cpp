#include "engine/audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {

struct OpenAlOutput::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    struct Tracked {
        AudioSource* source;
        ALuint id;
        float volume, pitch;
        bool loop, mute;
    };
    std::vector<Tracked> tracked;
    std::vector<ALuint> voices;  // one-shot pool
    std::size_t next_voice = 0;
    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        ALuint id;
    };
    std::vector<Buffer> buffers;
    float master = -1.0f;
    unsigned frames = 0;

    static float gain(float volume, bool mute) { return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * Audio::master_volume(); }

    ALuint buffer_for(const ClipRef& c) {
        if (!c || c->samples().empty()) return 0;
        if (c->backend_buffer) return c->backend_buffer;
        ALuint b = 0;
        alGenBuffers(1, &b);
        ALenum fmt = c->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        alBufferData(b, fmt, c->samples().data(), static_cast<ALsizei>(c->samples().size() * sizeof(std::int16_t)),
                     c->sample_rate());
        if (alGetError() != AL_NO_ERROR) {
            log::warning(str("audio: cannot upload sound ", c->name()));
            alDeleteBuffers(1, &b);
            return 0;
        }
        c->backend_buffer = b;
        buffers.push_back({c, b});
        return b;
    }

    static void plain(ALuint id) {
        // Not positional: at the listener, no distance fall-off.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0, 0, 0);
        alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    }

    Tracked* find(AudioSource& s) {
        for (auto& t : tracked)
            if (t.source == &s) return &t;
        return nullptr;
    }

    Tracked* ensure(AudioSource& s) {
        if (Tracked* t = find(s)) return t;
        ALuint id = 0;
        alGenSources(1, &id);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        plain(id);
        tracked.push_back({&s, id, -1.0f, -1.0f, false, false});
        s.backend_source = id;
        return &tracked.back();
    }

    void push(Tracked& t, bool force) {
        AudioSource& s = *t.source;
        if (force || t.volume != s.volume || t.mute != s.mute) alSourcef(t.id, AL_GAIN, gain(s.volume, s.mute));
        if (force || t.pitch != s.pitch) alSourcef(t.id, AL_PITCH, std::clamp(s.pitch, 0.05f, 8.0f));
        if (force || t.loop != s.loop) alSourcei(t.id, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        t.volume = s.volume;
        t.pitch = s.pitch;
        t.loop = s.loop;
        t.mute = s.mute;
    }

    void sweep_buffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->clip.expired()) {
                alGetError();
                alDeleteBuffers(1, &it->id);
                // Still queued on a one-shot voice: try again later.
                if (alGetError() != AL_NO_ERROR) {
                    ++it;
                    continue;
                }
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

OpenAlOutput::OpenAlOutput() : impl_(std::make_unique<Impl>()) {}
OpenAlOutput::~OpenAlOutput() { close(); }

bool OpenAlOutput::open(const std::string& name) {
    if (impl_->device) return true;
    ALCdevice* dev = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!dev) {
        log::warning("audio: no sound device; playing silently");
        return false;
    }
    ALCcontext* ctx = alcCreateContext(dev, nullptr);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        log::warning("audio: cannot start the sound device; playing silently");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return false;
    }
    impl_->device = dev;
    impl_->context = ctx;
    impl_->voices.resize(24);
    alGenSources(static_cast<ALsizei>(impl_->voices.size()), impl_->voices.data());
    for (ALuint v : impl_->voices) Impl::plain(v);
    const ALCchar* dn = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    log::info(str("audio: OpenAL device ", dn ? dn : "(default)"));
    return true;
}

bool OpenAlOutput::is_open() const { return impl_->device != nullptr; }

void OpenAlOutput::close() {
    Impl& m = *impl_;
    if (!m.device) return;
    if (&Audio::output() == this) Audio::install(nullptr);
    for (auto& t : m.tracked) {
        alSourceStop(t.id);
        alDeleteSources(1, &t.id);
        t.source->backend_source = 0;
    }
    m.tracked.clear();
    for (ALuint v : m.voices) alSourceStop(v);
    alDeleteSources(static_cast<ALsizei>(m.voices.size()), m.voices.data());
    m.voices.clear();
    for (auto& b : m.buffers) {
        if (auto c = b.clip.lock()) c->backend_buffer = 0;
        alDeleteBuffers(1, &b.id);
    }
    m.buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.context);
    alcCloseDevice(m.device);
    m.context = nullptr;
    m.device = nullptr;
}

void OpenAlOutput::play(AudioSource& s, double offset) {
    if (!impl_->device || !s.clip) return;
    ALuint buf = impl_->buffer_for(s.clip);
    Impl::Tracked* t = impl_->ensure(s);
    if (!buf || !t) return;
    alSourceStop(t->id);
    alSourcei(t->id, AL_BUFFER, static_cast<ALint>(buf));
    impl_->push(*t, true);
    if (offset > 0) alSourcef(t->id, AL_SEC_OFFSET, static_cast<float>(offset));
    alSourcePlay(t->id);
}

void OpenAlOutput::stop(AudioSource& s) {
    if (Impl::Tracked* t = impl_->find(s)) alSourceStop(t->id);
}

void OpenAlOutput::pause(AudioSource& s) {
    if (Impl::Tracked* t = impl_->find(s)) alSourcePause(t->id);
}

void OpenAlOutput::update(AudioSource& s) {
    if (Impl::Tracked* t = impl_->find(s)) impl_->push(*t, false);
}

void OpenAlOutput::play_one_shot(AudioSource& s, const ClipRef& c, float volume) {
    Impl& m = *impl_;
    if (!m.device || m.voices.empty()) return;
    ALuint buf = m.buffer_for(c);
    if (!buf) return;
    // A free voice, else the oldest one is cut.
    ALuint voice = 0;
    for (std::size_t k = 0; k < m.voices.size(); ++k) {
        std::size_t i = (m.next_voice + k) % m.voices.size();
        ALint st = 0;
        alGetSourcei(m.voices[i], AL_SOURCE_STATE, &st);
        if (st != AL_PLAYING) {
            voice = m.voices[i];
            m.next_voice = i + 1;
            break;
        }
    }
    if (!voice) {
        voice = m.voices[m.next_voice % m.voices.size()];
        ++m.next_voice;
    }
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, static_cast<ALint>(buf));
    alSourcef(voice, AL_GAIN, Impl::gain(volume, s.mute));
    alSourcef(voice, AL_PITCH, std::clamp(s.pitch, 0.05f, 8.0f));
    alSourcei(voice, AL_LOOPING, AL_FALSE);
    alSourcePlay(voice);
}

void OpenAlOutput::release(AudioSource& s) {
    Impl& m = *impl_;
    for (auto it = m.tracked.begin(); it != m.tracked.end(); ++it)
        if (it->source == &s) {
            alSourceStop(it->id);
            alDeleteSources(1, &it->id);
            m.tracked.erase(it);
            break;
        }
    s.backend_source = 0;
}

void OpenAlOutput::sync() {
    Impl& m = *impl_;
    if (!m.device) return;
    bool master_changed = m.master != Audio::master_volume();
    m.master = Audio::master_volume();
    for (auto& t : m.tracked) m.push(t, master_changed);
    if (++m.frames % 300 == 0) m.sweep_buffers();
}

void OpenAlOutput::suspend(bool on) {
    Impl& m = *impl_;
    if (!m.device) return;
    if (on)
        for (ALuint v : m.voices) alSourceStop(v);
    // The listener's gain also silences whatever starts while the app is away.
    alListenerf(AL_GAIN, on ? 0.0f : 1.0f);
}

bool OpenAlOutput::pause_device(bool on) {
    ALCdevice* dev = impl_->device;
    if (!dev || !alcIsExtensionPresent(dev, "ALC_SOFT_pause_device")) return false;
    auto fn = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
        alcGetProcAddress(dev, on ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (!fn) return false;
    fn(dev);
    return true;
}

int OpenAlOutput::playing_voices() const {
    int n = 0;
    auto count = [&](ALuint id) {
        ALint st = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &st);
        if (st == AL_PLAYING) ++n;
    };
    for (auto& t : impl_->tracked) count(t.id);
    for (ALuint v : impl_->voices) count(v);
    return n;
}

}  // namespace engine
