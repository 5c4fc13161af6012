// Placed sounds through OpenAL Soft's wave writer. Its own binary: OpenAL Soft reads its
// configuration once per process, and this capture is stereo.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/openal_output.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
fs::path temp_dir() {
    fs::path d = fs::temp_directory_path() / ("overrun_placed_audio_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}
}  // namespace

namespace {
// Peak of one channel of a stereo capture over [from, to) seconds.
float channel_peak(const ClipRef& c, int ch, double from, double to) {
    std::size_t a = static_cast<std::size_t>(from * c->sample_rate());
    std::size_t b = std::min(c->samples().size() / 2, static_cast<std::size_t>(to * c->sample_rate()));
    int m = 0;
    for (std::size_t f = a; f < b; ++f) m = std::max(m, std::abs(static_cast<int>(c->samples()[f * 2 + ch])));
    return static_cast<float>(m) / 32768.0f;
}
}  // namespace

// A looping tone moved about a listener at the origin facing +z, captured in stereo.
TEST(OpenAlOutput, PlacedSourcesPanAndFallOffWithDistance) {
    fs::path d = temp_dir();
    fs::path out = d / "placed.wav";
    fs::path ini = d / "alsoft_stereo.ini";
    std::ofstream(ini) << "[general]\ndrivers=wave\nfrequency=22050\nchannels=stereo\nsample-type=int16\nhrtf=false\n"
                       << "[wave]\nfile=" << out.string() << "\n";
    setenv("ALSOFT_CONF", ini.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    World w;
    OpenAlOutput al;
    ASSERT_TRUE(al.open());
    Audio::install(&al);
    // The listener turned to face -x: the world's +z is then on its right.
    GameObject* ear = GameObject::create("camera");
    ear->transform()->set_forward(Vec3(-1, 0, 0));
    w.system<AudioSync>().listener = [ear] { return ear->transform(); };

    auto tone = std::vector<std::int16_t>(22050);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(16000 * std::sin(i * 0.1));
    auto* src = GameObject::create("zombie")->add_component<AudioSource>();
    src->clip = std::make_shared<AudioClip>("groan", 22050, 1, tone);
    src->loop = true;
    src->min_distance = 2.0f;
    src->max_distance = 50.0f;
    src->spatial_blend = 1.0f;

    struct Step {
        Vec3 at;
        float effects_bus;
    };
    const Step steps[] = {
        {{0, 0, 3}, 1.0f},    // right of the listener
        {{0, 0, -3}, 1.0f},   // left
        {{-2, 0, 0}, 1.0f},   // ahead, at the near distance: full volume
        {{-8, 0, 0}, 1.0f},   // ahead, four times as far: a quarter
        {{-2, 0, 0}, 0.5f},   // near again, effects bus at half
        {{-200, 0, 0}, 1.0f}, // past the far distance: held at near / far
    };
    const double seg = 0.45;
    w.run_frames(1);
    src->transform()->set_position(steps[0].at);
    w.run_frames(1);
    src->play();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        src->transform()->set_position(steps[i].at);
        Audio::set_bus_volume(AudioBus::Effects, steps[i].effects_bus);
        w.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seg * 1000)));
    }
    Audio::set_bus_volume(AudioBus::Effects, 1.0f);
    Audio::install(nullptr);
    al.close();
    unsetenv("ALSOFT_CONF");
    unsetenv("ALSOFT_DRIVERS");

    ClipRef cap = AudioClip::load(out.string());
    ASSERT_TRUE(cap);
    ASSERT_EQ(cap->channels(), 2);
    // The writer starts a little before the first play: find the tone's onset, then judge
    // the middle of each step.
    std::size_t onset = 0;
    while (onset < cap->samples().size() && std::abs(cap->samples()[onset]) < 300) ++onset;
    double t0 = static_cast<double>(onset / 2) / cap->sample_rate();
    auto mid = [&](int i, int ch) { return channel_peak(cap, ch, t0 + seg * i + 0.15, t0 + seg * i + 0.3); };
    const float right_l = mid(0, 0), right_r = mid(0, 1), left_l = mid(1, 0), left_r = mid(1, 1);
    EXPECT_GT(right_r, 2.0f * right_l) << "a source on the right is louder in the right channel";
    EXPECT_GT(left_l, 2.0f * left_r) << "and on the left in the left channel";
    const float near = mid(2, 0) + mid(2, 1), far = mid(3, 0) + mid(3, 1);
    EXPECT_NEAR(mid(2, 0), mid(2, 1), 0.05f) << "ahead: centred";
    EXPECT_NEAR(far / near, 0.25f, 0.05f) << "inverse distance: four times as far, a quarter";
    EXPECT_NEAR((mid(4, 0) + mid(4, 1)) / near, 0.5f, 0.05f) << "the effects bus scales placed sources";
    EXPECT_NEAR((mid(5, 0) + mid(5, 1)) / near, 2.0f / 50.0f, 0.02f) << "no fall-off past the far distance";
}

namespace {
// One second of a sine at `hz` (whole hertz, so it loops without a seam).
ClipRef sine(const std::string& name, double hz, double amplitude) {
    std::vector<std::int16_t> s(22050);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(32767 * amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 22050));
    return std::make_shared<AudioClip>(name, 22050, 1, s);
}
// Amplitude of the `hz` component of both channels summed over [from, to) seconds (Goertzel).
double tone_level(const ClipRef& c, double hz, double from, double to) {
    const std::size_t a = static_cast<std::size_t>(from * c->sample_rate());
    const std::size_t b = std::min(c->samples().size() / 2, static_cast<std::size_t>(to * c->sample_rate()));
    const double w = 2 * M_PI * hz / c->sample_rate(), k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t f = a; f < b; ++f) {
        const double x = (c->samples()[f * 2] + c->samples()[f * 2 + 1]) / 32768.0;
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = static_cast<double>(b - a);
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / n;
}
std::size_t onset_frame(const ClipRef& c, int threshold) {
    std::size_t f = 0;
    while (f < c->samples().size() / 2 && std::abs(c->samples()[f * 2]) + std::abs(c->samples()[f * 2 + 1]) < threshold) ++f;
    return f;
}
// Frames at about 100 Hz for `ms` of real time, as the game's loop would run them.
void run_for(World& w, int ms) {
    for (int t = 0; t < ms; t += 10) {
        w.run_frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
struct WaveCapture {
    fs::path out = temp_dir() / "placed.wav";
    WaveCapture() {
        // OpenAL Soft reads its configuration once per process: the same file as above.
        fs::path ini = temp_dir() / "alsoft_stereo.ini";
        std::ofstream(ini) << "[general]\ndrivers=wave\nfrequency=22050\nchannels=stereo\nsample-type=int16\nhrtf=false\n"
                           << "[wave]\nfile=" << out.string() << "\n";
        setenv("ALSOFT_CONF", ini.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    ~WaveCapture() {
        unsetenv("ALSOFT_CONF");
        unsetenv("ALSOFT_DRIVERS");
    }
};
}  // namespace

// More zombies groaning than the phone has voices: the nearest are heard, the rest dropped;
// the player's shot then takes the quietest zombie's voice, and the pool is never exceeded.
TEST(OpenAlOutput, AFullPoolKeepsTheLoudestAndGivesWayToThePlayer) {
    WaveCapture wave;
    World w;
    OpenAlOutput::Options o;
    o.voices = 8;
    o.fade_voices = 2;
    OpenAlOutput al(o);
    ASSERT_TRUE(al.open());
    ASSERT_EQ(al.voice_count(), 8);
    Audio::install(&al);
    GameObject* ear = GameObject::create("camera");
    w.system<AudioSync>().listener = [ear] { return ear->transform(); };
    w.run_frames(1);

    // Twelve zombies straight ahead at 2..13 m, each on its own pitch; played far to near,
    // so the near ones must take the voices the far ones got first.
    constexpr int kZombies = 12;
    std::vector<AudioSource*> zombies(kZombies);
    auto hz = [](int i) { return 300.0 + 70.0 * i; };
    for (int i = kZombies - 1; i >= 0; --i) {
        auto* z = GameObject::create("zombie")->add_component<AudioSource>();
        z->clip = sine("groan", hz(i), 0.1);
        z->loop = true;
        z->spatial_blend = 1.0f;
        z->min_distance = 1.0f;
        z->priority = AudioPriority::Low;
        z->transform()->set_position(Vec3(0, 0, 2.0f + static_cast<float>(i)));
        z->play();
        zombies[static_cast<std::size_t>(i)] = z;
        EXPECT_LE(al.playing_voices(), 8);
    }
    w.run_frames(1);
    int heard = 0;
    for (int i = 0; i < kZombies; ++i) heard += al.audible(*zombies[static_cast<std::size_t>(i)]);
    EXPECT_EQ(heard, 6) << "two of the eight voices wait for fade-outs";
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(al.audible(*zombies[static_cast<std::size_t>(i)])) << "zombie at " << 2 + i << " m";
    EXPECT_EQ(al.stolen(), 6) << "each near zombie took a far one's voice";
    run_for(w, 400);

    auto* gun = GameObject::create("gun")->add_component<AudioSource>();
    gun->clip = sine("shot", 2000.0, 0.1);
    gun->loop = true;
    gun->priority = AudioPriority::Keep;
    gun->play();
    EXPECT_TRUE(al.audible(*gun)) << "the player's shot is never dropped";
    EXPECT_FALSE(al.audible(*zombies[5])) << "it took the quietest zombie's voice";
    for (int k = 0; k < 40; ++k) {  // a burst of far steps on top changes nothing
        zombies[11]->play_one_shot(zombies[11]->clip);
        EXPECT_LE(al.playing_voices(), 8);
    }
    for (int k = 0; k < 40; ++k) {
        run_for(w, 10);
        EXPECT_LE(al.playing_voices(), 8);
    }
    EXPECT_EQ(al.stolen(), 7);
    EXPECT_EQ(al.dropped(), 40);
    Audio::install(nullptr);
    al.close();

    ClipRef cap = AudioClip::load(wave.out.string());
    ASSERT_TRUE(cap);
    const double t0 = static_cast<double>(onset_frame(cap, 300)) / cap->sample_rate();
    // Before the shot (0.1-0.3 s) and after it (0.6-0.8 s), in whole periods of every pitch.
    const double before = tone_level(cap, hz(0), t0 + 0.1, t0 + 0.3);
    ASSERT_GT(before, 0.01);
    for (int i = 0; i < kZombies; ++i) {
        const double b = tone_level(cap, hz(i), t0 + 0.1, t0 + 0.3), a = tone_level(cap, hz(i), t0 + 0.6, t0 + 0.8);
        const double expect = before * 2.0 / (2.0 + i);  // inverse distance
        if (i < 6)
            EXPECT_NEAR(b, expect, 0.25 * expect) << "zombie " << i << " heard before the shot";
        else
            EXPECT_LT(b, 0.05 * expect) << "zombie " << i << " dropped";
        if (i < 5)
            EXPECT_NEAR(a, expect, 0.25 * expect) << "zombie " << i << " still heard";
        else
            EXPECT_LT(a, 0.05 * expect) << "zombie " << i << " silent after the shot";
    }
    EXPECT_LT(tone_level(cap, 2000.0, t0 + 0.1, t0 + 0.3), 0.005);
    EXPECT_GT(tone_level(cap, 2000.0, t0 + 0.6, t0 + 0.8), 0.5 * before * 2.0) << "the shot is heard";
}

// A stolen voice fades out over a few hundredths of a second: no click.
TEST(OpenAlOutput, AStolenVoiceFadesOut) {
    WaveCapture wave;
    World w;
    OpenAlOutput::Options o;
    o.voices = 2;
    o.fade_voices = 1;
    o.fade_seconds = 0.03f;
    OpenAlOutput al(o);
    ASSERT_TRUE(al.open());
    Audio::install(&al);
    w.system<AudioSync>();
    auto* groan = GameObject::create("zombie")->add_component<AudioSource>();
    groan->clip = sine("groan", 400.0, 0.5);
    groan->loop = true;
    groan->priority = AudioPriority::Low;
    groan->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto* quiet = GameObject::create("player")->add_component<AudioSource>();
    quiet->clip = std::make_shared<AudioClip>("silence", 22050, 1, std::vector<std::int16_t>(22050));
    quiet->priority = AudioPriority::Keep;
    quiet->play();
    EXPECT_FALSE(al.audible(*groan));
    run_for(w, 200);
    Audio::install(nullptr);
    al.close();

    ClipRef cap = AudioClip::load(wave.out.string());
    ASSERT_TRUE(cap);
    // Peak over 3 ms windows (longer than the tone's period) from the onset on.
    const std::size_t f0 = onset_frame(cap, 300), win = 66;
    auto peak_at = [&](std::size_t f) {
        int m = 0;
        for (std::size_t k = f; k < f + win && k < cap->samples().size() / 2; ++k)
            m = std::max(m, std::abs(cap->samples()[k * 2] + cap->samples()[k * 2 + 1]));
        return m;
    };
    const int full = peak_at(f0 + 2205);
    ASSERT_GT(full, 5000);
    std::size_t fall = f0 + 2205, gone = 0;
    while (fall < cap->samples().size() / 2 && peak_at(fall) > full * 9 / 10) fall += 11;
    for (std::size_t f = fall; f < cap->samples().size() / 2; f += 11)
        if (peak_at(f) < full / 50) {
            gone = f;
            break;
        }
    ASSERT_NE(gone, 0u) << "the stolen voice goes silent";
    const double fade_ms = 1000.0 * static_cast<double>(gone - fall) / cap->sample_rate();
    EXPECT_GT(fade_ms, 12.0) << "cut off rather than faded";
    EXPECT_LT(fade_ms, 120.0);
}
