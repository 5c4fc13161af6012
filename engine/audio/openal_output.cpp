/*
 * Plays sources and one-shots on a fixed pool of OpenAL voices, each free, owned by a source,
 * running loose as a one-shot, or fading out. Starting a sound fetches the clip's buffer, rates
 * the sound by priority and loudness at the listener, and asks acquire for a voice; a source later
 * finds its voice through the number in backend_source. The regular sync frees finished voices,
 * sends changed fields to the device and moves fades on, so a fade does not advance without it.
 * Closing clears the links that sources and clips hold into the device.
 */
#include "engine/audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

struct OpenAlOutput::Impl {
    Options opt;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Kept in the game's own axes, not mirrored, because heard measures it against voice positions
    // in the same axes.
    Vec3 ear{0.0f};

    struct Voice {
        ALuint id = 0;
        AudioSource* owner = nullptr;  // a source's own play; null for one-shots and fade tails
        // Stays true while paused or fading; acquire hands out a voice directly only when this is
        // false.
        bool busy = false;
        bool fading = false;
        AudioPriority priority = AudioPriority::Normal;
        // Where and how loud, to judge which voice to give up.
        float base = 0.0f;  // volume x buses
        bool spatial = false;
        Vec3 at{0.0f};
        float near = 1.0f, far = 1.0f;
        float loudness = 0.0f;  // at the listener
        // What the device was last told (an owned voice pushes changes only).
        float gain = -1.0f, pitch = -1.0f;
        bool loop = false, placed = false;
        std::chrono::steady_clock::time_point fade_start;
        float fade_from = 0.0f;
    };
    std::vector<Voice> voices;
    long dropped = 0, stolen = 0;

    struct Buffer {
        // Weak, so the output does not keep a clip alive; its expiry tells sweep_buffers that the
        // device buffer can go.
        std::weak_ptr<AudioClip> clip;
        ALuint id;
    };
    std::vector<Buffer> buffers;
    unsigned frames = 0;

    static float gain(const AudioSource& s, float volume) {
        return s.mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * Audio::mix_gain(s);
    }
    // Music and spoken lines are never given up, whatever the source says.
    static AudioPriority priority_of(const AudioSource& s) {
        return s.bus == AudioBus::Effects ? s.priority : AudioPriority::Keep;
    }

    // Uploads a clip on first use and keeps the id on the clip, so later plays skip the upload.
    // Returns 0 for a null or empty clip or a failed upload, and callers then play nothing.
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

    // The game is left-handed (z forward), OpenAL right-handed: mirror z.
    static void al_vec(ALuint id, ALenum what, Vec3 v) { alSource3f(id, what, v.x, v.y, -v.z); }

    static void plain(ALuint id) {
        // At the listener, no distance fall-off.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0, 0, 0);
        alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    }

    // Uses the same distance limits as describe, so the ranking in heard agrees with what the
    // device plays. The floor of 0.01 keeps the reference distance above zero, and the far limit
    // never falls below the near one.
    static void placed(ALuint id, const AudioSource& s) {
        alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
        float near = std::max(0.01f, s.min_distance);
        alSourcef(id, AL_REFERENCE_DISTANCE, near);
        alSourcef(id, AL_MAX_DISTANCE, std::max(near, s.max_distance));
        alSourcef(id, AL_ROLLOFF_FACTOR, 1.0f);
        al_vec(id, AL_POSITION, s.world_position());
    }

    // How loud the voice reaches the listener: the same inverse-distance law as the device.
    float heard(const Voice& v) const {
        if (!v.spatial) return v.base;
        const float d = std::clamp(glm::length(v.at - ear), v.near, v.far);
        return v.base * v.near / d;
    }

    // Fills in only what ranking needs and makes no device call, so it can also run on a probe
    // voice before a real one is chosen.
    void describe(Voice& v, const AudioSource& s, float volume) {
        v.priority = priority_of(s);
        v.base = gain(s, volume);
        v.spatial = s.spatial();
        v.at = s.world_position();
        v.near = std::max(0.01f, s.min_distance);
        v.far = std::max(v.near, s.max_distance);
        v.loudness = heard(v);
    }

    // backend_source is the voice's index plus one, with 0 for none. The owner check refuses a
    // number whose voice has since gone to another sound.
    Voice* voice_of(const AudioSource& s) const {
        if (s.backend_source == 0 || s.backend_source > voices.size()) return nullptr;
        const Voice& v = voices[s.backend_source - 1];
        return v.owner == &s ? const_cast<Voice*>(&v) : nullptr;
    }

    // Clears the link on both sides but leaves the device source as it is; halt is the one that
    // also stops it.
    void free_voice(Voice& v) {
        if (v.owner) v.owner->backend_source = 0;
        v.owner = nullptr;
        v.busy = false;
        v.fading = false;
    }

    void halt(Voice& v) {
        alSourceStop(v.id);
        free_voice(v);
    }

    // Lets the voice go quiet over the fade time; the owner no longer has it.
    void fade_out(Voice& v) {
        // `busy` stays true, so the voice is not handed out as free until step_fade halts it. With
        // the owner cut loose, the source can start on another voice while this tail still sounds.
        if (v.owner) v.owner->backend_source = 0;
        v.owner = nullptr;
        v.fading = true;
        v.fade_start = std::chrono::steady_clock::now();
        v.fade_from = std::max(0.0f, v.gain);
    }

    // Voices the device finished: free again.
    void reap() {
        for (Voice& v : voices) {
            if (!v.busy) continue;
            ALint st = 0;
            alGetSourcei(v.id, AL_SOURCE_STATE, &st);
            if (st == AL_STOPPED || st == AL_INITIAL) free_voice(v);
        }
    }

    // Strict on both tests, so a sound equal in priority and loudness does not take a voice from
    // one already playing.
    static bool outranks(AudioPriority p, float loud, const Voice& v) {
        if (p != v.priority) return p > v.priority;
        return loud > v.loudness;
    }

    // A voice for a sound of priority `p` heard at `loud`, or null (dropped).
    Voice* acquire(AudioPriority p, float loud) {
        // With 32 voices and 4 held for fades, 28 steady sounds may play. The clamp leaves at
        // least one steady voice however large fade_voices is.
        const int steady_cap = static_cast<int>(voices.size()) - std::clamp(opt.fade_voices, 0, static_cast<int>(voices.size()) - 1);
        auto steady = [&] {
            int n = 0;
            for (const Voice& v : voices) n += v.busy && !v.fading;
            return n;
        };
        int busy = steady();
        if (busy >= steady_cap) {
            // Finished sounds still count as busy until reaped, so they are cleared before any
            // playing sound is given up.
            reap();
            busy = steady();
        }
        if (busy >= steady_cap) {
            // Ends on the lowest-ranked voice: a candidate replaces the current victim when the
            // victim outranks it. Kept and fading voices are passed over.
            Voice* victim = nullptr;
            for (Voice& v : voices)
                if (v.busy && !v.fading && v.priority != AudioPriority::Keep &&
                    (!victim || outranks(victim->priority, victim->loudness, v)))
                    victim = &v;
            if (victim && outranks(p, loud, *victim)) {
                // The victim goes on sounding as it fades, so the new sound normally gets one of
                // the spare voices searched for below.
                fade_out(*victim);
                ++stolen;
            } else if (p != AudioPriority::Keep) {
                ++dropped;
                return nullptr;
            }
            // A kept sound with nothing to take plays on a fade voice.
        }
        Voice* pick = nullptr;
        for (Voice& v : voices)
            if (!v.busy) return &v;
        // Every spare voice is still fading: cut the one nearest silence.
        for (Voice& v : voices)
            if (v.fading && (!pick || v.gain < pick->gain)) pick = &v;
        if (!pick) {
            ++dropped;
            return nullptr;
        }
        // Stops the tail and clears its state, since the caller expects a voice that is neither
        // busy nor fading.
        halt(*pick);
        return pick;
    }

    // Needs a voice with an owner. `force` sends every setting, for a voice that may still carry
    // those of its last sound; otherwise gain, pitch and looping go out only when changed.
    void push(Voice& v, bool force) {
        AudioSource& s = *v.owner;
        describe(v, s, s.volume);
        const float g = v.base;
        if (force || v.gain != g) alSourcef(v.id, AL_GAIN, g);
        if (force || v.pitch != s.pitch) alSourcef(v.id, AL_PITCH, std::clamp(s.pitch, 0.05f, 8.0f));
        if (force || v.loop != s.loop) alSourcei(v.id, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        if (v.spatial)
            placed(v.id, s);  // emitters move: every frame
        else if (force || v.placed)
            plain(v.id);
        v.gain = g;
        // Stores the field as given, not the clamped value: a pitch of 10 reaches the device as 8
        // but compares equal next frame, so it is not sent again.
        v.pitch = s.pitch;
        v.loop = s.loop;
        v.placed = v.spatial;
    }

    // Runs on the clock, so its length does not depend on frame rate: from 0.8 with a 0.03 s fade,
    // 0.015 s in gives 0.4. A fade time of zero goes silent on the first step and stops on the
    // next.
    void step_fade(Voice& v) {
        const float t = std::chrono::duration<float>(std::chrono::steady_clock::now() - v.fade_start).count();
        const float left = opt.fade_seconds > 0 ? 1.0f - t / opt.fade_seconds : 0.0f;
        if (left > 0.0f) {
            v.gain = v.fade_from * left;
            alSourcef(v.id, AL_GAIN, v.gain);
        } else if (v.gain > 0.0f) {
            // Silent for one more frame before the stop, so the stop itself cannot click.
            v.gain = 0.0f;
            alSourcef(v.id, AL_GAIN, 0.0f);
        } else {
            halt(v);
        }
    }

    void sweep_buffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->clip.expired()) {
                // Clears any earlier error, so the check below sees only the result of this
                // delete.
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
OpenAlOutput::OpenAlOutput(const Options& o) : impl_(std::make_unique<Impl>()) { impl_->opt = o; }
// Defined here because unique_ptr can destroy Impl only where its full type is known.
OpenAlOutput::~OpenAlOutput() { close(); }

bool OpenAlOutput::open(const std::string& name) {
    Impl& m = *impl_;
    if (m.device) return true;
    ALCdevice* dev = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!dev) {
        log::warning("audio: no sound device; playing silently");
        return false;
    }
    const int want = std::max(1, m.opt.voices);
    // The device is asked for the pool and no more, as a phone's mixer would give.
    const ALCint attrs[] = {ALC_MONO_SOURCES, want, ALC_STEREO_SOURCES, 0, 0};
    ALCcontext* ctx = alcCreateContext(dev, attrs);
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        log::warning("audio: cannot start the sound device; playing silently");
        if (ctx) alcDestroyContext(ctx);
        alcCloseDevice(dev);
        return false;
    }
    // Stored only once both device and context are up, so after a failed open the other methods
    // still see a closed output.
    m.device = dev;
    m.context = ctx;
    // Must stay the law that heard computes, or voices would be ranked by a loudness the device
    // does not play.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    m.voices.clear();
    // The pool does not grow after open, so the voice pointers from acquire and the numbers in
    // backend_source stay valid until close.
    m.voices.reserve(static_cast<std::size_t>(want));
    for (int i = 0; i < want; ++i) {
        ALuint id = 0;
        alGetError();
        alGenSources(1, &id);
        // Sources are made one at a time so that a device with fewer to give still yields a
        // smaller pool.
        if (alGetError() != AL_NO_ERROR) break;
        Impl::plain(id);
        Impl::Voice v;
        v.id = id;
        m.voices.push_back(v);
    }
    if (static_cast<int>(m.voices.size()) < want)
        log::warning(str("audio: the device gives ", m.voices.size(), " voices of the ", want, " asked"));
    m.dropped = m.stolen = 0;
    const ALCchar* dn = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    log::info(str("audio: OpenAL device ", dn ? dn : "(default)", ", ", m.voices.size(), " voices"));
    return true;
}

bool OpenAlOutput::is_open() const { return impl_->device != nullptr; }

void OpenAlOutput::close() {
    Impl& m = *impl_;
    if (!m.device) return;
    // Uninstalls only itself; another output installed since then is left in place.
    if (&Audio::output() == this) Audio::install(nullptr);
    for (auto& v : m.voices) {
        // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
        // source. Halting also resets each owner's backend_source.
        m.halt(v);
        alDeleteSources(1, &v.id);
    }
    m.voices.clear();
    for (auto& b : m.buffers) {
        // A clip can outlive the device; without this reset, buffer_for would return a dead id
        // after the next open.
        if (auto c = b.clip.lock()) c->backend_buffer = 0;
        alDeleteBuffers(1, &b.id);
    }
    m.buffers.clear();
    // The context must not be current when destroyed, and the device can close only after its
    // contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.context);
    alcCloseDevice(m.device);
    m.context = nullptr;
    m.device = nullptr;
}

void OpenAlOutput::play(AudioSource& s, double offset) {
    Impl& m = *impl_;
    if (!m.device || !s.clip) return;
    ALuint buf = m.buffer_for(s.clip);
    if (!buf) return;
    // A source that still has a voice restarts on it, so replaying takes no second voice and
    // cannot be dropped.
    Impl::Voice* v = m.voice_of(s);
    if (!v) {
        Impl::Voice probe;
        m.describe(probe, s, s.volume);
        v = m.acquire(probe.priority, probe.loudness);
        if (!v) return;
        v->busy = true;
        v->owner = &s;
        s.backend_source = static_cast<std::uint32_t>(v - m.voices.data()) + 1;
    }
    // OpenAL does not allow the buffer of a playing or paused source to be changed, so the voice
    // is stopped first.
    alSourceStop(v->id);
    alSourcei(v->id, AL_BUFFER, static_cast<ALint>(buf));
    m.push(*v, true);
    if (offset > 0) alSourcef(v->id, AL_SEC_OFFSET, static_cast<float>(offset));
    alSourcePlay(v->id);
}

// The source loses its voice at once, while the sound itself fades over the next syncs.
void OpenAlOutput::stop(AudioSource& s) {
    if (Impl::Voice* v = impl_->voice_of(s)) impl_->fade_out(*v);
}

// A paused voice stays owned, and reap leaves it alone, but it still counts as busy and can be
// taken by a higher-ranked sound.
void OpenAlOutput::pause(AudioSource& s) {
    if (Impl::Voice* v = impl_->voice_of(s)) alSourcePause(v->id);
}

void OpenAlOutput::update(AudioSource& s) {
    if (Impl::Voice* v = impl_->voice_of(s)) impl_->push(*v, false);
}

void OpenAlOutput::play_one_shot(AudioSource& s, const ClipRef& c, float volume) {
    Impl& m = *impl_;
    if (!m.device || m.voices.empty()) return;
    ALuint buf = m.buffer_for(c);
    if (!buf) return;
    Impl::Voice probe;
    m.describe(probe, s, volume);
    Impl::Voice* v = m.acquire(probe.priority, probe.loudness);
    if (!v) return;
    // Saved because copying the probe over the voice would set the id to 0. The copy also leaves
    // the voice without an owner, so later changes to the source do not reach this sound.
    const ALuint id = v->id;
    *v = probe;
    v->id = id;
    v->busy = true;
    // A later fade starts from this value; the probe's -1 would make a stolen one-shot drop
    // straight to silence.
    v->gain = v->base;
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, static_cast<ALint>(buf));
    alSourcef(id, AL_GAIN, v->base);
    if (v->spatial)
        Impl::placed(id, s);
    else
        Impl::plain(id);
    alSourcef(id, AL_PITCH, std::clamp(s.pitch, 0.05f, 8.0f));
    alSourcei(id, AL_LOOPING, AL_FALSE);
    alSourcePlay(id);
}

void OpenAlOutput::release(AudioSource& s) {
    if (Impl::Voice* v = impl_->voice_of(s)) impl_->fade_out(*v);
    s.backend_source = 0;
}

void OpenAlOutput::sync() {
    Impl& m = *impl_;
    if (!m.device) return;
    // Comes first so that a voice the device has finished is freed and not pushed or faded again.
    m.reap();
    for (auto& v : m.voices) {
        if (!v.busy) continue;
        if (v.fading)
            m.step_fade(v);
        else if (v.owner)
            m.push(v, false);
        else
            v.loudness = m.heard(v);  // the listener moved
    }
    if (++m.frames % 300 == 0) m.sweep_buffers();
}

void OpenAlOutput::set_listener(const AudioListenerPose& p) {
    if (!impl_->device) return;
    impl_->ear = p.position;
    // Mirrors z to match al_vec: a listener at (1, 2, 3) goes to the device as (1, 2, -3). The
    // orientation below gets the same treatment.
    alListener3f(AL_POSITION, p.position.x, p.position.y, -p.position.z);
    ALfloat ori[6] = {p.forward.x, p.forward.y, -p.forward.z, p.up.x, p.up.y, -p.up.z};
    alListenerfv(AL_ORIENTATION, ori);
}

void OpenAlOutput::suspend(bool on) {
    Impl& m = *impl_;
    if (!m.device) return;
    if (on)
        for (auto& v : m.voices)
            if (v.busy && !v.owner) m.halt(v);  // one-shots and fade tails; sources were paused
    // The listener's gain also silences whatever starts while the app is away.
    alListenerf(AL_GAIN, on ? 0.0f : 1.0f);
}

bool OpenAlOutput::pause_device(bool on) {
    ALCdevice* dev = impl_->device;
    if (!dev || !alcIsExtensionPresent(dev, "ALC_SOFT_pause_device")) return false;
    // Extension functions are looked up by name at run time. Pause and resume share one signature,
    // so one pointer type serves both.
    auto fn = reinterpret_cast<LPALCDEVICEPAUSESOFT>(
        alcGetProcAddress(dev, on ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    if (!fn) return false;
    fn(dev);
    return true;
}

// Asks the device for each state, so paused voices and finished ones not yet reaped are left out.
int OpenAlOutput::playing_voices() const {
    int n = 0;
    for (const auto& v : impl_->voices) {
        ALint st = 0;
        alGetSourcei(v.id, AL_SOURCE_STATE, &st);
        if (st == AL_PLAYING) ++n;
    }
    return n;
}

int OpenAlOutput::voice_count() const { return static_cast<int>(impl_->voices.size()); }
long OpenAlOutput::dropped() const { return impl_->dropped; }
long OpenAlOutput::stolen() const { return impl_->stolen; }

// Turns false as soon as a source is stopped or its voice stolen, even though the tail can still
// be heard.
bool OpenAlOutput::audible(const AudioSource& s) const {
    const Impl::Voice* v = impl_->voice_of(s);
    return v && !v->fading;
}

}  // namespace engine

namespace engine {

// The pose goes out before the sync so that loudness is judged from where the listener is this
// frame. With no listener, none is sent and OpenAlOutput keeps its last one.
void AudioSync::run(Phase) {
    if (listener) {
        if (const Transform* t = listener()) Audio::output().set_listener({t->position(), t->forward(), t->up()});
    }
    Audio::output().sync();
}

}  // namespace engine
