/*
 * Tracks playback by the clock and forwards each change to the installed output. A source stores
 * when it started and where it paused, and derives its position and whether it still plays from
 * unscaled time, so the answers are the same with the silent output. Suspending and resuming share
 * a flag and a list of the sources that were paused.
 */
#include "engine/audio/audio_source.h"

#include <cmath>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// Stands in when nothing is installed, so g_output is never null and callers need no check.
class NullOutput final : public AudioOutput {
public:
    void play(AudioSource&, double) override {}
    void stop(AudioSource&) override {}
    void pause(AudioSource&) override {}
    void update(AudioSource&) override {}
    void play_one_shot(AudioSource&, const ClipRef&, float) override {}
    void release(AudioSource&) override {}
};
NullOutput g_null;
AudioOutput* g_output = &g_null;
float g_master = 1.0f;
bool g_suspended = false;
std::vector<Ref<AudioSource>> g_paused;  // what suspend() paused
}  // namespace

namespace Audio {
void install(AudioOutput* out) { g_output = out ? out : &g_null; }
AudioOutput& output() { return *g_output; }
void set_master_volume(float v) { g_master = v < 0 ? 0 : (v > 1 ? 1 : v); }
float master_volume() { return g_master; }

void suspend(World& w) {
    if (g_suspended) return;
    g_suspended = true;
    g_paused.clear();
    // Sources the game had already paused fail is_playing(), stay off the list and so remain
    // paused after resume().
    for (AudioSource* s : w.find_objects_of_type<AudioSource>())
        if (s->is_playing()) {
            s->pause();
            g_paused.emplace_back(s);
        }
    g_output->suspend(true);
    log::info(str("audio: suspended (", g_paused.size(), " sources paused)"));
}

void resume() {
    if (!g_suspended) return;
    g_suspended = false;
    // Sound is allowed again before the sources restart, as unpause() calls play() on the output.
    g_output->suspend(false);
    // stop() and play() clear paused_, which makes unpause() do nothing for such a source.
    for (auto& r : g_paused)
        if (AudioSource* s = r.get(); s && !s->destroy_pending()) s->unpause();
    g_paused.clear();
    log::info("audio: resumed");
}

bool suspended() { return g_suspended; }
}  // namespace Audio

AudioClip::AudioClip(std::string name, int sample_rate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sample_rate_(sample_rate), channels_(channels), samples_(std::move(samples)) {}

float AudioClip::length() const {
    if (sample_rate_ <= 0 || channels_ <= 0) return 0.0f;
    // Samples are interleaved: 88200 of them in stereo at 44100 Hz last one second.
    return static_cast<float>(samples_.size()) / static_cast<float>(channels_) / static_cast<float>(sample_rate_);
}

void AudioSource::awake() {
    if (play_on_awake && clip) play();
}

void AudioSource::on_disable() {
    // playing_ stays true during a pause, so a paused source is stopped too and cannot be unpaused
    // later.
    if (playing_) stop();
}

void AudioSource::on_destroy() { Audio::output().release(*this); }

void AudioSource::play() {
    playing_ = clip != nullptr;
    paused_ = false;
    paused_offset_ = 0.0;
    started_at_ = Time::unscaled_time();
    if (playing_) Audio::output().play(*this, 0.0);
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    paused_offset_ = 0.0;
    Audio::output().stop(*this);
}

void AudioSource::pause() {
    if (!is_playing()) return;
    // Read before paused_ is set, because time() then returns this stored offset.
    paused_offset_ = time();
    paused_ = true;
    Audio::output().pause(*this);
}

void AudioSource::unpause() {
    if (!paused_) return;
    paused_ = false;
    // Moves the start back so that time() continues from the offset: paused at 3 s with pitch 2,
    // it becomes 1.5 s ago. The lower limit avoids dividing by a zero pitch.
    started_at_ = Time::unscaled_time() - paused_offset_ / std::max(0.01f, std::fabs(pitch));
    Audio::output().play(*this, paused_offset_);
}

void AudioSource::play_one_shot(const ClipRef& c, float volume_scale) {
    if (c) Audio::output().play_one_shot(*this, c, volume * volume_scale);
}

// Nothing clears playing_ when a clip runs out; the end is found here. A 10 s clip at pitch 2 is
// over after 5 s.
bool AudioSource::is_playing() const {
    if (!playing_ || paused_ || !clip) return false;
    if (loop) return true;
    double played = (Time::unscaled_time() - started_at_) * std::fabs(pitch);
    return played < clip->length();
}

float AudioSource::time() const {
    if (!clip || !playing_) return 0.0f;
    if (paused_) return static_cast<float>(paused_offset_);
    double played = (Time::unscaled_time() - started_at_) * std::fabs(pitch);
    double len = clip->length();
    // An empty clip must not reach fmod with a zero divisor, which gives NaN.
    if (len <= 0) return 0.0f;
    // Wraps into the current pass: 7 s into a 3 s loop reads 1 s.
    if (loop) return static_cast<float>(std::fmod(played, len));
    return static_cast<float>(std::min(played, len));
}

}  // namespace engine
