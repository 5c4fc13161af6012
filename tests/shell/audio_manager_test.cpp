/*
 * Tests how a table of audio rows becomes playing sources and how two sliders set and store their
 * volumes. Each test builds a manager inside a batch, so its rows and sliders are in place when it
 * wakes, and then runs a frame so that the stored or default volumes are applied. Preferences live
 * in memory and are new for each test. The manager is also reached through static functions and a
 * shared instance, so only one can be in charge at a time.
 */
#include "shell/Audio_Manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/slider.h"

using engine::GameObject;

namespace {

// Makes a silent mono clip of the given length: 2 seconds at 8000 samples per second is 16000 zero
// samples. Only its length matters to the tests, which look at the playing state and position.
engine::ClipRef clip(const char* name, float seconds = 2.0f) {
    const int rate = 8000;
    return std::make_shared<engine::AudioClip>(
        name, rate, 1, std::vector<std::int16_t>(static_cast<std::size_t>(rate * seconds)));
}

// A row with settings true follows the sound slider, and vol is its volume when that slider is at
// 1. Without a clip the row gets a new one with its own name.
Audio_Variables row(const char* name, float vol, bool settings, engine::ClipRef c = nullptr) {
    Audio_Variables r;
    r.name = name;
    r.clip = c ? c : clip(name);
    r.vloume = vol;
    r.Settings = settings;
    return r;
}

class AudioManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    // A scene's manager with its two sliders, built complete before awake.
    Audio_Manager* make(std::vector<Audio_Variables> rows, bool sliders = true) {
        world.begin_batch();
        auto* m = GameObject::create("AudioManager")->add_component<Audio_Manager>();
        m->Audios = std::move(rows);
        // Without sliders the manager's slider fields are left as they are, and the fixture's
        // music and sound pointers stay null.
        if (sliders) {
            music = GameObject::create("Music")->add_component<engine::Slider>();
            sound = GameObject::create("Sound")->add_component<engine::Slider>();
            m->MusicSlider = music;
            m->SoundSlider = sound;
        }
        world.end_batch();
        return m;
    }

    // Declared before the world, so the store still exists while the world and its components are
    // destroyed.
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
    engine::log::Capture log;
    engine::Slider* music = nullptr;
    engine::Slider* sound = nullptr;
};

}  // namespace

// With nothing stored, music starts at 0.5 and sounds at 1. Both defaults must reach the
// preferences, the sliders and the sources.
TEST_F(AudioManagerTest, FreshProfileWritesBothVolumesAndPlaysTheTheme) {
    Audio_Manager* m = make({row("Theme", 1.0f, false), row("Gun_Fire", 0.8f, true)});
    world.run_frames(1);
    EXPECT_FLOAT_EQ(store->get_float("Music_", -1.0f), 0.5f);
    EXPECT_FLOAT_EQ(store->get_float("Sounds_", -1.0f), 1.0f);
    EXPECT_FLOAT_EQ(music->value(), 0.5f);
    EXPECT_FLOAT_EQ(sound->value(), 1.0f);
    EXPECT_TRUE(m->Audios[0].source->is_playing());
    EXPECT_FLOAT_EQ(m->Audios[0].source->volume, 0.5f);
    EXPECT_FLOAT_EQ(m->Audios[1].source->volume, 0.8f);  // slider at 1: designed volume
    EXPECT_FALSE(m->Audios[1].source->is_playing());
}

TEST_F(AudioManagerTest, StoredVolumesAreAppliedAtStart) {
    store->set_float("Music_", 0.25f);
    store->set_float("Sounds_", 0.5f);
    Audio_Manager* m = make({row("Theme", 1.0f, false), row("Z_Die", 0.8f, true)});
    world.run_frames(1);
    EXPECT_FLOAT_EQ(m->Audios[0].source->volume, 0.25f);
    // The sound slider lowers the volume by its distance from 1: 0.8 - (1 - 0.5) = 0.3. Scaling
    // would have given 0.4.
    EXPECT_NEAR(m->Audios[1].source->volume, 0.3f, 1e-6f);
}

TEST_F(AudioManagerTest, SoundEffectsVolumeFollowsTheSlider) {
    Audio_Manager* m =
        make({row("Theme", 0.9f, false), row("Gun_Fire", 0.8f, true), row("Z_Attack", 0.3f, true)});
    world.run_frames(1);
    struct Case {
        float slider, gun_fire, z_attack;
    };
    // Each effect loses 1 minus the slider value but doesn't fall below 0.01 until the slider
    // reaches 0. At 0.5 the second effect would be 0.3 - 0.5 = -0.2 and gets 0.01; at 0.2 the
    // first would be 0.8 - 0.8 = 0 and also gets 0.01. At 0 both are silent.
    const Case cases[] = {{1.0f, 0.8f, 0.3f}, {0.5f, 0.3f, 0.01f}, {0.2f, 0.01f, 0.01f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        sound->set_value(c.slider);
        // No listener is attached in this test, so moving the slider has no effect on the sources
        // until this call.
        Audio_Manager::SetVolume_Sounds();
        EXPECT_NEAR(m->Audios[1].source->volume, c.gun_fire, 1e-6f);
        EXPECT_NEAR(m->Audios[2].source->volume, c.z_attack, 1e-6f);
        EXPECT_FLOAT_EQ(store->get_float("Sounds_", -1.0f), c.slider);
        // The theme's row says 0.9, but its source has the music slider's 0.5: the slider value
        // replaces the row's volume instead of lowering it.
        EXPECT_FLOAT_EQ(m->Audios[0].source->volume, 0.5f);  // the theme follows music only
    }
}

TEST_F(AudioManagerTest, SlidersWiredByTheSettingsApplyAndSaveAtOnce) {
    Audio_Manager* m = make({row("Theme", 1.0f, false), row("Gun_Fire", 0.8f, true)});
    music->on_value_changed().add_listener([](float) { Audio_Manager::SetVolume_Music(); });
    sound->on_value_changed().add_listener([](float) { Audio_Manager::SetVolume_Sounds(); });
    world.run_frames(1);
    // The listener runs inside set_value, so the volume and the stored value are checked without
    // running a frame.
    music->set_value(0.7f);
    EXPECT_FLOAT_EQ(m->Audios[0].source->volume, 0.7f);
    EXPECT_FLOAT_EQ(store->get_float("Music_"), 0.7f);
    sound->set_value(0.5f);
    EXPECT_NEAR(m->Audios[1].source->volume, 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(store->get_float("Sounds_"), 0.5f);
}

// A name is looked up from the top of the table and the search ends at the first match, so the
// third row is never played, changed or stopped.
TEST_F(AudioManagerTest, TwoRowsWithOneNameActOnTheFirst) {
    Audio_Manager* m =
        make({row("Theme", 1.0f, false), row("Z_Die", 1.0f, false), row("Z_Die", 1.0f, false)});
    world.run_frames(1);
    m->PlaySound("Z_Die");
    EXPECT_TRUE(m->Audios[1].source->is_playing());
    EXPECT_FALSE(m->Audios[2].source->is_playing());
    auto other = clip("other");
    m->PlaySound_Clip("Z_Die", other, false);
    EXPECT_EQ(m->Audios[1].source->clip, other);
    EXPECT_NE(m->Audios[2].source->clip, other);
    m->StopSound("Z_Die");
    EXPECT_FALSE(m->Audios[1].source->is_playing());
}

// The last argument makes playing conditional: with true a source that is already sounding is left
// alone, with false it restarts.
TEST_F(AudioManagerTest, PlaySoundClipWithAndWithoutTheIdleCheck) {
    Audio_Manager* m = make({row("Theme", 1.0f, false), row("Gun_Fire", 1.0f, true)});
    world.run_frames(1);
    engine::AudioSource* src = m->Audios[1].source.get();
    auto fire = clip("fire", 2.0f);
    auto empty = clip("empty", 2.0f);

    m->PlaySound_Clip("Gun_Fire", fire, false);
    // 30 frames bring the two-second clip past 0.4 seconds, so it is well under way but not
    // finished when the next call comes.
    world.run_frames(30);
    const float into = src->time();
    EXPECT_GT(into, 0.4f);

    m->PlaySound_Clip("Gun_Fire", empty, true);  // sounding: left alone
    EXPECT_EQ(src->clip, fire);
    EXPECT_GE(src->time(), into);

    m->PlaySound_Clip("Gun_Fire", empty, false);  // restarted with the new clip
    EXPECT_EQ(src->clip, empty);
    // A position near zero shows that playback started again and didn't just swap the clip.
    EXPECT_LT(src->time(), 0.05f);

    m->PlaySound_Clip("Gun_Fire", nullptr, false);  // no clip: the last one passed
    EXPECT_EQ(src->clip, empty);
    // PlaySound keeps the clip set by the last PlaySound_Clip; it doesn't go back to the row's own
    // clip.
    m->PlaySound("Gun_Fire");
    EXPECT_EQ(src->clip, empty);

    // Stopped by hand, so that the same idle check that refused above now lets the clip play.
    src->stop();
    m->PlaySound_Clip("Gun_Fire", fire, true);  // idle: plays
    EXPECT_TRUE(src->is_playing());
    EXPECT_EQ(src->clip, fire);
}

TEST_F(AudioManagerTest, UnknownNamesOnlyWarn) {
    Audio_Manager* m = make({row("Theme", 1.0f, false)});
    world.run_frames(1);
    m->PlaySound("Score_Sound");
    m->StopSound("RageMode_Sound");
    m->PlaySound_Clip("theme", clip("x"), true);  // names are case-sensitive
    EXPECT_EQ(log.count("Audio File Named (Score_Sound) Not Found"), 1);
    EXPECT_EQ(log.count("Audio File Named (RageMode_Sound) Not Found"), 1);
    EXPECT_EQ(log.count("Audio File Named (theme) Not Found"), 1);
    // The total shows that each of the three calls warned once and that nothing else did, startup
    // included.
    EXPECT_EQ(log.count(engine::log::Level::Warning), 3);
}

// The music volume is stored only when a Theme row exists, even though the slider is there. The
// sound volume is stored regardless of the rows.
TEST_F(AudioManagerTest, WithoutThemeMusicIsNotStoredButSoundsAre) {
    make({row("Gun_Fire", 0.5f, false)});
    world.run_frames(1);
    EXPECT_TRUE(log.contains("Audio File Named (Theme) Not Found"));
    EXPECT_FALSE(store->has_key("Music_"));
    EXPECT_FLOAT_EQ(store->get_float("Sounds_", -1.0f), 1.0f);  // written with no Settings row
}

TEST_F(AudioManagerTest, RowsMarkedAwakePlayWhenCreated) {
    auto r = row("Ambience", 1.0f, false);
    r.awake = true;
    r.loop = true;
    r.pitch = 1.5f;
    Audio_Manager* m = make({row("Theme", 1.0f, false), r});
    // Checked without running a frame: a row marked awake starts playing as soon as the batch
    // ends.
    EXPECT_TRUE(m->Audios[1].source->is_playing());
    EXPECT_TRUE(m->Audios[1].source->loop);
    EXPECT_FLOAT_EQ(m->Audios[1].source->pitch, 1.5f);
    EXPECT_FLOAT_EQ(m->Audios[1].offsetvalue, 0.0f);
    EXPECT_EQ(m->Audios[1].source->game_object(), m->game_object());
}

// The second manager is made while the first is alive, so it gives way and the shared instance
// stays with the first. Once the first has been destroyed, a new manager can take its place.
TEST_F(AudioManagerTest, SecondManagerRemovesItselfUntilTheFirstScenesEnd) {
    Audio_Manager* first = make({row("Theme", 1.0f, false)});
    Audio_Manager* second = make({row("Theme", 1.0f, false)});
    EXPECT_FALSE(second->Audios[0].source);  // its table is never set up
    world.run_frames(1);
    EXPECT_EQ(Audio_Manager::audio_manager_instance.get(), first);
    EXPECT_EQ(world.find_objects_of_type<Audio_Manager>().size(), 1u);

    engine::destroy(first->game_object());  // its scene unloads
    // Lets the destruction finish before the next manager is made; otherwise it could still find
    // the first one in place.
    world.run_frames(1);
    Audio_Manager* next = make({row("Theme", 1.0f, false)});
    EXPECT_EQ(Audio_Manager::audio_manager_instance.get(), next);
    EXPECT_TRUE(next->Audios[0].source);
}

// With no slider to read from, the stored 0.3 goes straight to the theme and must not be
// overwritten by the default of 0.5.
TEST_F(AudioManagerTest, SceneWithoutSlidersKeepsTheStoredVolumes) {
    store->set_float("Music_", 0.3f);
    Audio_Manager* m = make({row("Theme", 1.0f, false)}, false);
    world.run_frames(1);
    EXPECT_FLOAT_EQ(m->Audios[0].source->volume, 0.3f);
    EXPECT_FLOAT_EQ(store->get_float("Music_"), 0.3f);
}
