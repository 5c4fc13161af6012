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
