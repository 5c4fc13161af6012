// Clip loading, the synthesised sound set, and OpenAL playback captured to a wave file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/openal_output.h"
#include "engine/audio/sounds.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path temp_dir() {
    fs::path d = fs::temp_directory_path() / ("overrun_audio_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

void put16(std::string& s, int v) { s += static_cast<char>(v & 0xff), s += static_cast<char>((v >> 8) & 0xff); }
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A WAV with `frames` frames of the given format; sample values from `sample(frame, channel)` in -1..1.
std::string wav(int format, int channels, int bits, int rate, int frames, float (*sample)(int, int),
                std::uint32_t data_size_override = 0) {
    std::string body;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            float v = sample(f, c);
            if (format == 3) {
                std::uint32_t raw;
                std::memcpy(&raw, &v, 4);
                put32(body, raw);
            } else if (bits == 8) {
                body += static_cast<char>(static_cast<int>(v * 127.0f) + 128);
            } else {
                put16(body, static_cast<int>(v * 32767.0f));
            }
        }
    std::string s = "RIFF";
    put32(s, static_cast<std::uint32_t>(36 + body.size()));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, format);
    put16(s, channels);
    put32(s, static_cast<std::uint32_t>(rate));
    put32(s, static_cast<std::uint32_t>(rate * channels * bits / 8));
    put16(s, channels * bits / 8);
    put16(s, bits);
    s += "data";
    put32(s, data_size_override ? data_size_override : static_cast<std::uint32_t>(body.size()));
    return s + body;
}

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

float half_up(int, int c) { return c == 0 ? 0.5f : -0.5f; }

// Peak absolute sample of a 16-bit (or float) wave file written by OpenAL's wave backend,
// over [from, to) seconds.
float peak(const fs::path& p, double from, double to) {
    auto clip = AudioClip::load(p.string());
    if (!clip) return -1;
    std::size_t ch = static_cast<std::size_t>(clip->channels());
    std::size_t a = static_cast<std::size_t>(from * clip->sample_rate()) * ch;
    std::size_t b = std::min(clip->samples().size(), static_cast<std::size_t>(to * clip->sample_rate()) * ch);
    int m = 0;
    for (std::size_t i = a; i < b; ++i) m = std::max(m, std::abs(static_cast<int>(clip->samples()[i])));
    return static_cast<float>(m) / 32768.0f;
}

}  // namespace

TEST(AudioClip, LoadsWavFormatsAndRefusesBrokenFiles) {
    fs::path d = temp_dir();
    struct Case {
        const char* name;
        int format, channels, bits;
        float first_left;
    };
    const Case ok[] = {{"pcm16_stereo.wav", 1, 2, 16, 0.5f}, {"pcm8_mono.wav", 1, 1, 8, 0.5f}, {"float_stereo.wav", 3, 2, 32, 0.5f}};
    for (const Case& c : ok) {
        write(d / c.name, wav(c.format, c.channels, c.bits, 22050, 2205, half_up));
        auto clip = AudioClip::load((d / c.name).string());
        ASSERT_TRUE(clip) << c.name;
        EXPECT_EQ(clip->channels(), c.channels) << c.name;
        EXPECT_EQ(clip->sample_rate(), 22050);
        EXPECT_NEAR(clip->length(), 0.1f, 1e-4f) << c.name;
        EXPECT_NEAR(clip->samples()[0] / 32768.0f, c.first_left, 0.01f) << c.name;
        if (c.channels == 2) {
            EXPECT_NEAR(clip->samples()[1] / 32768.0f, -0.5f, 0.01f) << c.name;
        }
    }
    // A data chunk that claims more bytes than the file has is cut to what is there.
    write(d / "short.wav", wav(1, 1, 16, 8000, 800, half_up, 0x7ffffff0u));
    auto cut = AudioClip::load((d / "short.wav").string());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->samples().size(), 800u);

    log::Capture cap;
    write(d / "junk.wav", "RIFF\x10\0\0\0WAVEjunk");
    std::string no_fmt = wav(1, 1, 16, 8000, 10, half_up);
    no_fmt.replace(12, 4, "xxxx");
    write(d / "nofmt.wav", no_fmt);
    write(d / "adpcm.wav", wav(2, 1, 4, 8000, 10, half_up));
    write(d / "bad.ogg", "OggS not really");
    for (const char* bad : {"junk.wav", "nofmt.wav", "adpcm.wav", "bad.ogg", "missing.wav"}) {
        EXPECT_EQ(AudioClip::load((d / bad).string()), nullptr) << bad;
    }
    EXPECT_EQ(cap.count(log::Level::Warning), 5);
    EXPECT_TRUE(cap.contains("missing.wav"));
}

TEST(Sounds, TheSynthesisedSetIsThereAndAudible) {
    Sounds::set_dir("");
    std::vector<std::string> names = Sounds::names();
    for (const char* need : {"Pistol_Fire", "Rifle_Fire", "Shotgun_Fire", "Sniper_Fire", "Rifle_Reload", "Dry_Click",
                             "Button_Click_1", "Button_Click_2", "Zombie_Groan_1", "Zombie_Attack_1", "Zombie_Cry_1",
                             "Zombie_Death_1", "Explosion", "Projectile_Impact", "Footstep_1", "Player_Hurt_1",
                             "Theme_Music", "Menu_Music", "Streak_3", "Streak_17"}) {
        ASSERT_TRUE(std::find(names.begin(), names.end(), need) != names.end()) << need << " in " << Sounds::dir();
        ClipRef c = Sounds::get(need);
        ASSERT_TRUE(c) << need;
        EXPECT_GT(c->length(), 0.02f) << need;
        int m = 0;
        for (auto s : c->samples()) m = std::max(m, std::abs(static_cast<int>(s)));
        EXPECT_GT(m, 8000) << need << " is not silent";
    }
    EXPECT_EQ(Sounds::get("Pistol_Fire"), Sounds::get("Pistol_Fire")) << "loaded once, shared";
    // Each streak level is its own stinger, longer as the streak grows.
    EXPECT_LT(Sounds::get("Streak_3")->length(), Sounds::get("Streak_17")->length());
    log::Capture cap;
    EXPECT_EQ(Sounds::get("No_Such_Sound"), nullptr);
    EXPECT_EQ(Sounds::get("No_Such_Sound"), nullptr);
    EXPECT_EQ(cap.count("No_Such_Sound"), 1) << "one warning per missing name";
    EXPECT_TRUE(sound_path("No_Such_Sound").empty());
}

TEST(OpenAlOutput, PlayedClipReachesTheDeviceAndVolumeChangesFollow) {
    fs::path d = temp_dir();
    fs::path out = d / "capture.wav";
    fs::path ini = d / "alsoft.ini";
    std::ofstream(ini) << "[general]\ndrivers=wave\nfrequency=22050\nchannels=mono\nsample-type=int16\n[wave]\nfile="
                       << out.string() << "\n";
    setenv("ALSOFT_CONF", ini.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    World w;
    OpenAlOutput al;
    ASSERT_TRUE(al.open()) << "OpenAL Soft's wave writer must open";
    Audio::install(&al);
    w.system<AudioSync>();

    // A loud loop for 0.4 s, then gameplay turns it down to 0 and sync pushes that.
    auto tone = std::vector<std::int16_t>(22050);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(20000 * std::sin(i * 0.1));
    auto* src = GameObject::create("speaker")->add_component<AudioSource>();
    src->clip = std::make_shared<AudioClip>("tone", 22050, 1, tone);
    src->loop = true;
    src->play();
    EXPECT_GE(al.playing_voices(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    src->volume = 0.0f;
    w.run_frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Audio::install(nullptr);
    al.close();

    ASSERT_TRUE(fs::exists(out));
    // The wave writer starts a little before the source and runs in real time; judge the
    // middle of each half.
    EXPECT_GT(peak(out, 0.1, 0.3), 0.2f) << "the clip reached the output";
    EXPECT_LT(peak(out, 0.65, 0.75), 0.01f) << "volume 0 reached the output";
    unsetenv("ALSOFT_CONF");
    unsetenv("ALSOFT_DRIVERS");
}

TEST(OpenAlOutput, NoDeviceIsAWarningAndStaysSilent) {
    log::Capture cap;
    OpenAlOutput al;
    EXPECT_FALSE(al.open("No Such Sound Card"));
    EXPECT_TRUE(cap.contains("no sound device"));
    EXPECT_FALSE(al.is_open());
    World w;
    auto* src = GameObject::create("s")->add_component<AudioSource>();
    src->clip = std::make_shared<AudioClip>("x", 8000, 1, std::vector<std::int16_t>(800));
    src->play();  // the silent output keeps the state
    EXPECT_TRUE(src->is_playing());
}

namespace {
float tone(int f, int) { return 0.6f * std::sin(static_cast<float>(f) * 0.0628f); }
}  // namespace

TEST(AudioClip, LoadsAnOggVorbisFile) {
    // oggenc (vorbis-tools) makes a real Vorbis file from a WAV we write.
    fs::path d = temp_dir();
    write(d / "tone.wav", wav(1, 2, 16, 22050, 22050 / 2, tone));
    std::string cmd = "oggenc -Q -o '" + (d / "tone.ogg").string() + "' '" + (d / "tone.wav").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "oggenc is installed by scripts/bootstrap";
    auto clip = AudioClip::load((d / "tone.ogg").string());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sample_rate(), 22050);
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
    int peak = 0;
    for (auto s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 0.4 * 32767);  // the tone survived the lossy round trip
}

// The app sent to the background: the device goes quiet (looping source and one-shot
// voice alike) and sounds again when it is back, for the sources that were playing.
TEST(OpenAlOutput, SuspendSilencesTheDeviceAndResumeBringsBackWhatPlayed) {
    fs::path d = temp_dir();
    // OpenAL Soft reads its configuration once per process: the same file as above.
    fs::path out = d / "capture.wav";
    fs::path ini = d / "alsoft.ini";
    std::ofstream(ini) << "[general]\ndrivers=wave\nfrequency=22050\nchannels=mono\nsample-type=int16\n[wave]\nfile="
                       << out.string() << "\n";
    setenv("ALSOFT_CONF", ini.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);

    World w;
    OpenAlOutput al;
    ASSERT_TRUE(al.open());
    Audio::install(&al);
    w.system<AudioSync>();
    auto tone = std::vector<std::int16_t>(22050);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(20000 * std::sin(i * 0.1));
    auto clip = std::make_shared<AudioClip>("tone", 22050, 1, tone);
    auto* music = GameObject::create("music")->add_component<AudioSource>();
    music->clip = clip;
    music->loop = true;
    music->play();
    auto* other = GameObject::create("other")->add_component<AudioSource>();
    other->clip = clip;
    other->loop = true;
    other->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    Audio::suspend(w);
    EXPECT_TRUE(Audio::suspended());
    EXPECT_FALSE(music->is_playing());
    music->play_one_shot(clip);  // something that starts while away stays silent too
    other->stop();               // and what the game stops meanwhile stays stopped
    Audio::suspend(w);           // a second event for the same switch changes nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Audio::resume();
    EXPECT_FALSE(Audio::suspended());
    EXPECT_TRUE(music->is_playing());
    EXPECT_FALSE(other->is_playing());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // A phone's system thread pauses the whole device before the game hears of the switch.
    EXPECT_TRUE(al.pause_device(true));
    EXPECT_TRUE(al.pause_device(false));
    Audio::install(nullptr);
    al.close();

    // Real time: each phase lasts 0.5 s; judge well inside each.
    EXPECT_GT(peak(out, 0.1, 0.4), 0.2f) << "playing before";
    EXPECT_LT(peak(out, 0.65, 0.95), 0.01f) << "silent while in the background";
    EXPECT_GT(peak(out, 1.2, 1.45), 0.2f) << "sounding again after";
    unsetenv("ALSOFT_CONF");
    unsetenv("ALSOFT_DRIVERS");
}
