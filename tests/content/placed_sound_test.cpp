// Sounds of the shipped mission come from their emitters: the zombies' groans, steps and
// hurt cries, the venom zombie's throw; the sound-effects setting reaches sources outside
// the audio manager's table. A recording output stands in for the device.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/levels/story_level.h"
#include "content/levels/street_level.h"
#include "content/scenes.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/mission/mission_tables.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/Score_Script.h"
#include "game/mission/Tutorial_script.h"
#include "game/player/playercontroller.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "shell/Audio_Manager.h"

using engine::Vec3;

namespace {

// One start of a sound as it was at the moment of the call. Position and spatial flag are copies,
// so later movement of the source does not change them.
struct Played {
    std::string clip;
    bool spatial;
    Vec3 at;
    bool one_shot;
    // Borrowed from the world. Tests compare it to tell sources apart and read its pitch, bus or
    // clip, which is valid just while that source's world lives.
    const engine::AudioSource* source;
};

// Keeps starts alone and ignores stops, pauses and updates. The list grows until a test clears it,
// so each test clears it before the stretch it wants to judge.
class Recorder final : public engine::AudioOutput {
  public:
    std::vector<Played> played;
    void play(engine::AudioSource& s, double) override {
        // A source may start without a clip; it is then recorded under an empty name.
        played.push_back({s.clip ? s.clip->name() : "", s.spatial(), s.world_position(), false, &s});
    }
    void play_one_shot(engine::AudioSource& s, const engine::ClipRef& c, float) override {
        // A one-shot's clip arrives as an argument and need not be the source's own clip, so the
        // name is taken from the argument.
        played.push_back({c ? c->name() : "", s.spatial(), s.world_position(), true, &s});
    }
    void stop(engine::AudioSource&) override {}
    void pause(engine::AudioSource&) override {}
    void update(engine::AudioSource&) override {}
    void release(engine::AudioSource&) override {}
};

// Routes preferences and audio through members of the fixture. Both are installed as plain
// pointers in globals, so they must be taken out again before the members are destroyed.
class PlacedSound : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
        engine::Audio::install(&rec);
    }
    // Bus volumes are global and outlast a test. The slider test lowers them, so they go back to
    // full here, or later tests would start with quieter buses.
    void TearDown() override {
        engine::Audio::install(nullptr);
        engine::Audio::set_bus_volume(engine::AudioBus::Effects, 1.0f);
        engine::Audio::set_bus_volume(engine::AudioBus::Voice, 1.0f);
        engine::Audio::set_bus_volume(engine::AudioBus::Music, 1.0f);
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }
    // Loads the street level as mission 5, empties it of zombies and returns the player, or null
    // if there is none, which callers assert on. Afterwards the zombies a test places itself are
    // the ones it hears.
    playercontroller* enter(engine::World& w) {
        store->set_int("Mission_ID_", 5);
        content::register_scenes(w);
        // An ASSERT cannot be used in a function that returns a value, so a failed load is
        // recorded and the run goes on.
        EXPECT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
        w.run_frames(3);
        if (auto* sp = w.find_object_of_type<Zombie_Spawner>(true)) {
            // A start delay far beyond the length of any test here keeps new waves from adding
            // voices of their own.
            sp->StartSpwaneDelay = 1e6f;
            sp->OffsetZombies = 0;
        }
        for (auto* z : w.find_objects_of_type<Enmy_Stats_Script>(true)) w.destroy(z->game_object());
        // Six seconds at sixty frames a second let the level settle; what is played meanwhile is
        // dropped when the test clears the list.
        w.run_frames(6 * 60);
        return w.find_object_of_type<playercontroller>();
    }
    // A point m metres in front of the player at the player's own height. The view direction is
    // flattened before it is normalized, so looking up or down does not shorten the distance; it
    // needs some horizontal part.
    static Vec3 ahead(playercontroller* pc, float m) {
        Vec3 f = pc->transform()->forward();
        f.y = 0.0f;
        return pc->transform()->position() + engine::math::normalized(f) * m;
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    Recorder rec;
};

// Ignores height, since a sound may start above or below the origin of its object. The arguments
// are copies, so zeroing y leaves the caller's vectors alone.
float flat_distance(Vec3 a, Vec3 b) {
    a.y = b.y = 0.0f;
    return engine::math::length(a - b);
}

}  // namespace

TEST_F(PlacedSound, AZombieGroansStepsAndCriesFromWhereItIs) {
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    engine::GameObject* z = w.instantiate(content::homeless_zombie(), ahead(pc, 14.0f), engine::math::identity());
    auto* stats = z->get_component<Enmy_Stats_Script>();
    // Enough health that the hit given later hurts the zombie without killing it.
    stats->Health = stats->MaxHealth = 5000.0f;
    rec.played.clear();
    bool groan = false, step = false;
    // Steps at most 1200 frames, twenty seconds, and stops once both sounds have been heard.
    for (int f = 0; f < 20 * 60 && !(groan && step); ++f) {
        w.run_frames(1);
        for (const Played& p : rec.played) {
            const float off = flat_distance(p.at, z->transform()->position());
            // Searching backwards from index 0 can match at the very start alone, so this is a
            // prefix test that accepts any numbered variant of the clip.
            if (p.clip.rfind("Zombie_Groan_", 0) == 0) {
                EXPECT_TRUE(p.spatial && off < 0.5f) << p.clip << " " << off << " m from the zombie";
                groan = true;
            }
            if (p.clip.rfind("Footstep_", 0) == 0 && p.one_shot) {
                EXPECT_TRUE(p.spatial && off < 0.5f) << p.clip << " " << off << " m from the zombie";
                step = true;
            }
        }
        // Clearing after each frame means every record is compared with where the zombie stood in
        // that same frame. It also leaves the list empty for the hit below.
        rec.played.clear();
    }
    EXPECT_TRUE(groan) << "a zombie groans within twenty seconds";
    EXPECT_TRUE(step) << "a walking zombie steps";

    // Hurt: the manager's one "Z_GettingHit" voice sounds at the zombie, not at the player.
    stats->takeHIT(1.0f);
    Audio_Manager* am = Audio_Manager::audio_manager_instance.get();
    ASSERT_NE(am, nullptr);
    // The row's source is compared by identity, so another source that happens to play the same
    // clip does not count.
    const engine::AudioSource* hit = am->find_row("Z_GettingHit")->source.get();
    bool heard = false;
    for (const Played& p : rec.played)
        if (p.source == hit) {
            heard = true;
            EXPECT_TRUE(p.spatial);
            EXPECT_LT(flat_distance(p.at, z->transform()->position()), 0.5f);
        }
    EXPECT_TRUE(heard);
    // A plain play of the same row afterwards is back at the listener.
    am->PlaySound("Z_GettingHit");
    // The row shares one source between both kinds of play. The hit left it spatial at the zombie,
    // so the last record shows whether a plain play resets that.
    EXPECT_FALSE(rec.played.back().spatial);
}

TEST_F(PlacedSound, TheVenomThrowSoundsFromTheThrownObject) {
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    // Nine metres away, so a throw from the zombie and a sound at the player are easy to tell
    // apart by the three-metre limit below.
    w.instantiate(content::venom_zombie(), ahead(pc, 9.0f), engine::math::identity());
    rec.played.clear();
    bool thrown = false;
    // Up to fifteen seconds for the zombie to make its first throw.
    for (int f = 0; f < 15 * 60 && !thrown; ++f) {
        w.run_frames(1);
        for (const Played& p : rec.played)
            if (p.clip == "Venom_Throw") {
                thrown = true;
                EXPECT_TRUE(p.spatial);
                EXPECT_GT(flat_distance(p.at, pc->transform()->position()), 3.0f) << "thrown from the zombie, not at the player";
            }
        rec.played.clear();
    }
    EXPECT_TRUE(thrown);
}

TEST_F(PlacedSound, TheSoundSettingReachesSourcesOutsideTheTable) {
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    Audio_Manager* am = Audio_Manager::audio_manager_instance.get();
    ASSERT_TRUE(am && am->SoundSlider && am->MusicSlider);
    // The player's footsteps play on a source of its own.
    const engine::AudioSource* feet = pc->myAudioSource.get();
    ASSERT_NE(feet, nullptr);
    // As the pause menu's sliders do when dragged.
    am->SoundSlider->set_value(0.0f);
    // The call takes no argument, so the new value has to be on the slider before it.
    Audio_Manager::SetVolume_Sounds();
    EXPECT_EQ(engine::Audio::mix_gain(*feet), 0.0f) << "effects off silences the player's own sources";
    am->SoundSlider->set_value(0.5f);
    Audio_Manager::SetVolume_Sounds();
    // At half on the slider this source has a gain of 0.5, while the Z_Die row checked next stays
    // at 1.0 on the same setting.
    EXPECT_FLOAT_EQ(engine::Audio::mix_gain(*feet), 0.5f);
    // The table's rows keep the row rule alone: not scaled twice.
    EXPECT_FLOAT_EQ(engine::Audio::mix_gain(*am->find_row("Z_Die")->source), 1.0f);
    am->MusicSlider->set_value(0.25f);
    Audio_Manager::SetVolume_Music();
    EXPECT_FLOAT_EQ(engine::Audio::bus_volume(engine::AudioBus::Music), 0.25f);
    // The music setting shows in two places, the bus and the Theme row's own volume, and both must
    // follow the slider to 0.25.
    EXPECT_FLOAT_EQ(am->find_row("Theme")->source->volume, 0.25f);
}

// The tutorial speaks each hint as it shows, on the voice bus; kill streaks are announced
// by spoken lines.
TEST_F(PlacedSound, TutorialHintsAndStreaksAreSpoken) {
    engine::World w;
    // Mission 0 is the one with the tutorial; the number must be stored before the level is
    // loaded.
    store->set_int("Mission_ID_", 0);
    engine::GameObject::create("MissionCatalogue")->add_component<MissionData_Loader_Script>()->AllMissions =
        game::load_mission_tables().catalogue;
    content::register_scenes(w);
    ASSERT_TRUE(w.scenes().load_scene(content::kStoryLevelBuildIndex));
    // Loading by build index only queues the scene; this call carries it out.
    w.scenes().apply_pending();
    w.run_frames(120);
    auto& ui = w.system<engine::UiSystem>();
    // The click returns an empty text on success and otherwise the reason, which the failure
    // message then shows.
    ASSERT_EQ(ui.finger_click(*w.find(content::kIntroSkipButton)->get_component<engine::Button>()), "");
    auto* tut = w.find_object_of_type<Tutorial_script>(true);
    ASSERT_NE(tut, nullptr);
    rec.played.clear();
    const Played* line = nullptr;
    // The list is not cleared in this loop, and the loop ends as soon as the line is found.
    // Another frame could add records, move the vector's storage and leave the pointer dangling.
    for (int f = 0; f < 600 && !line; ++f) {
        w.run_frames(1);
        for (const Played& p : rec.played)
            if (p.clip == "Voice_Tutorial_Look") line = &p;
    }
    ASSERT_NE(line, nullptr) << "the first hint is spoken";
    EXPECT_EQ(line->source->bus, engine::AudioBus::Voice);
    // A hint is addressed to the listener, so it has no place in the world.
    EXPECT_FALSE(line->spatial);
    EXPECT_GT(line->source->clip->length(), 0.8f) << "a spoken sentence, not a blip";

    auto* score = w.find_object_of_type<Score_Script>(true);
    ASSERT_NE(score, nullptr);
    // Checks which clips are assigned for streaks of 3 and 17; no streak is played out here.
    EXPECT_EQ(score->SoundSocreG3->name(), "Voice_Streak_3");
    EXPECT_EQ(score->SoundSocreG17->name(), "Voice_Streak_17");
}

// A shot's hit sounds where it lands, not at the gun.
TEST_F(PlacedSound, AShotsHitSoundsWhereItLands) {
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    engine::GameObject* z = w.instantiate(content::homeless_zombie(), ahead(pc, 6.0f), engine::math::identity());
    // Keeps the zombie standing through several shots, so there is still something to hit.
    z->get_component<Enmy_Stats_Script>()->Health = 5000.0f;
    w.run_frames(2);
    rec.played.clear();
    bool heard = false;
    engine::input().press("Aim");
    for (int f = 0; f < 120 && !heard; ++f) {
        // Fire is pressed on frames 0, 20, 40 and so on and released ten frames later, which gives
        // up to six separate presses in 120 frames.
        if (f % 20 == 0) engine::input().press("Fire1");
        if (f % 20 == 10) engine::input().release("Fire1");
        w.run_frames(1);
        for (const Played& p : rec.played)
            if (p.clip == "Flesh_Impact" || p.clip == "Bullet_Impact") {
                heard = true;
                EXPECT_TRUE(p.spatial) << p.clip;
                // The zombie started six metres off, so a hit sounding within three metres of the
                // player would be coming from the gun.
                EXPECT_GT(flat_distance(p.at, pc->transform()->position()), 3.0f) << p.clip << " sounds at the gun";
            }
        rec.played.clear();
    }
    // The input state is global and the loop may end with the trigger still down, so both buttons
    // are released for the tests that follow.
    engine::input().release("Fire1");
    engine::input().release("Aim");
    EXPECT_TRUE(heard);
}

// Each kind has its own voice: humans groan, dogs growl low, bats screech high.
TEST_F(PlacedSound, EachKindSoundsLikeItself) {
    struct Case {
        const char* kind;
        engine::Prefab (*prefab)();
        const char* clip;  // name prefix
        float low, high;   // pitch range
    };
    // The pitch ranges do not meet: dogs end at 0.75, humans run from 0.8 to 1.2 and bats start at
    // 1.3. One kind's pitch can therefore not pass for another's.
    const Case cases[] = {{"homeless", content::homeless_zombie, "Zombie_Groan_", 0.8f, 1.2f},
                          {"dog", content::dog_zombie, "Zombie_Attack_", 0.45f, 0.75f},
                          {"bat", content::bat_zombie, "Zombie_Cry_", 1.3f, 1.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A new world for each kind, so the previous zombie cannot be heard in this pass.
        engine::World w;
        playercontroller* pc = enter(w);
        ASSERT_NE(pc, nullptr);
        engine::GameObject* z = w.instantiate(c.prefab(), ahead(pc, 15.0f) + Vec3(0, 0.5f, 0), engine::math::identity());
        z->get_component<Enmy_Stats_Script>()->Health = 5000.0f;
        // The recorder outlives the worlds, so records from the previous pass are still in the
        // list and point to sources of a world that is gone. They must go before any source is
        // read.
        rec.played.clear();
        const Played* voice = nullptr;
        for (int f = 0; f < 20 * 60 && !voice; ++f) {
            w.run_frames(1);
            for (const Played& p : rec.played)
                if (!p.one_shot && p.source->game_object() == z) voice = &p;
            // Once a voice is found the list must stay, because the pointer refers to a record
            // inside it.
            if (!voice) rec.played.clear();
        }
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->clip.rfind(c.clip, 0), 0u) << voice->clip;
        EXPECT_GE(voice->source->pitch, c.low);
        EXPECT_LE(voice->source->pitch, c.high);
    }
}
