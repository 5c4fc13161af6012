// The run-in of missions 5 to 9: what it hides and shows, its animator flag, its end by the
// camera flight's event or by Skip, and the mission music it picks.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "shell/Audio_Manager.h"

using engine::GameObject;

namespace {

// Presses the button as a finger at its centre would: "" when it clicked, else why not.
std::string finger(engine::Button* b) {
    return b ? engine::World::current().system<engine::UiSystem>().finger_click(*b) : "no button";
}


engine::ClipRef clip(const std::string& name) {
    return std::make_shared<engine::AudioClip>(name, 8000, 1, std::vector<std::int16_t>(8000 * 30));
}

constexpr float kFlight = 2.0f;  // seconds of each camera run-in

class RunInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
        world.begin_batch();
        auto* am_go = GameObject::create("AudioManager");
        audio = am_go->add_component<Audio_Manager>();
        Audio_Variables theme;
        theme.name = "Theme";
        theme.clip = clip("menu_theme");
        theme.loop = true;
        audio->Audios.push_back(theme);

        camera = GameObject::create("CutSceneCamera");
        camera->set_active(false);
        anim = camera->add_component<engine::Animator>();
        auto c = std::make_shared<engine::AnimatorController>();
        c->add_state("Idle", 1.0f, true);
        for (int i = 1; i <= 5; ++i) {
            const std::string flag = "RLV" + std::to_string(i);
            c->add_bool(flag);
            c->add_state(flag, kFlight).clip->add_event(kFlight, "StartGame_RunIn");
            c->add_transition("Idle", flag).when(engine::ConditionMode::If, flag);
            c->add_transition(flag, "Idle").when(engine::ConditionMode::IfNot, flag);
        }
        c->default_state = "Idle";
        anim->set_controller(c);
        run_in = camera->add_component<RunIN_CutScene_ForAll_Script>();
        run_in->set_enabled(false);

        canvas = GameObject::create("RunInCanvas");
        canvas->set_active(false);
        canvas->add_component<engine::Canvas>();  // a finger reaches the Skip button there
        GameObject* skip_go = GameObject::create("Skip", canvas->transform());
        skip_go->add_component<engine::RectTransform>()->place(engine::Anchor::TopRight, engine::Vec2(-30.0f),
                                                               engine::Vec2(140.0f, 64.0f));
        skip_go->add_component<engine::Image>();
        skip = skip_go->add_component<engine::Button>();
        player = GameObject::create("Player");
        spawner = GameObject::create("Spawner");
        marker = GameObject::create("RunInMarker");
        marker->set_active(false);

        run_in->GameOBJs = {player, spawner};
        run_in->CutSOBJs = {marker};
        run_in->SkipBTN = skip;
        run_in->CameraAnim = anim;
        run_in->CutSceneCamera = camera;
        run_in->CutSceneCanves = canvas;
        run_in->CutSceneSound = run_in_music;
        run_in->GameBGSound = {clip("track0"), clip("track1"), clip("track2")};

        boot = GameObject::create("Bootstrap")->add_component<GameMission_DataManger_Script>();
        boot->CutSceneCamera = camera;
        boot->set_enabled(false);  // the tests start the intro themselves
        world.end_batch();
        world.run_frames(1);  // the audio manager starts
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    // As the bootstrap does it: the camera first, then the behaviour.
    void start_run_in(const char* flag) {
        camera->set_active(true);
        run_in->RunInLevel = flag;
        run_in->set_enabled(true);
    }

    engine::ClipRef theme_clip() const { return audio->Audios[0].source->clip; }

    // The state every end of the run-in leaves behind.
    void expect_ended(const char* flag) {
        EXPECT_TRUE(player->active_self());
        EXPECT_TRUE(spawner->active_self());
        EXPECT_FALSE(marker->active_self());
        EXPECT_FALSE(anim->get_bool(flag));
        EXPECT_FALSE(camera->active_self());
        EXPECT_FALSE(canvas->active_self());
        EXPECT_FALSE(run_in->enabled());
        ASSERT_TRUE(theme_clip());
        EXPECT_TRUE(theme_clip()->name() == "track0" || theme_clip()->name() == "track1") << theme_clip()->name();
        EXPECT_TRUE(audio->Audios[0].source->is_playing());
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
    engine::ClipRef run_in_music = clip("run_in_music");
    Audio_Manager* audio = nullptr;
    GameObject* camera = nullptr;
    engine::Animator* anim = nullptr;
    RunIN_CutScene_ForAll_Script* run_in = nullptr;
    GameObject* canvas = nullptr;
    engine::Button* skip = nullptr;
    GameObject* player = nullptr;
    GameObject* spawner = nullptr;
    GameObject* marker = nullptr;
    GameMission_DataManger_Script* boot = nullptr;
};

// Mission 8 through the bootstrap: flag "RLV4" for the flight, cleared by the flight's
// closing event, gameplay back and the mission music on.
TEST_F(RunInTest, MissionEightFliesRunInFourAndEndsByItsEvent) {
    boot->StartCutScene_Helper(8);
    EXPECT_EQ(run_in->RunInLevel, "RLV4");
    EXPECT_TRUE(anim->get_bool("RLV4"));
    for (const char* other : {"RLV1", "RLV2", "RLV3", "RLV5"}) EXPECT_FALSE(anim->get_bool(other)) << other;
    EXPECT_TRUE(camera->active_self());
    EXPECT_TRUE(canvas->active_self());
    EXPECT_TRUE(marker->active_self());
    EXPECT_FALSE(player->active_self());
    EXPECT_FALSE(spawner->active_self());
    EXPECT_EQ(theme_clip(), run_in_music);

    world.run_frames(10);
    EXPECT_TRUE(anim->current_state_info().is_name("RLV4"));
    EXPECT_TRUE(run_in->enabled());

    world.run_frames(static_cast<int>(kFlight * 60.0f) + 5);
    expect_ended("RLV4");
}

// Skip ends the run-in in the same call, exactly as the flight's end would; a second tap
// and a later switch-on do not pile up extra endings.
TEST_F(RunInTest, SkipEndsAtOnceWithTheSameSteps) {
    start_run_in("RLV2");
    world.run_frames(3);
    ASSERT_TRUE(anim->get_bool("RLV2"));
    ASSERT_EQ(finger(skip), "");
    expect_ended("RLV2");
    const engine::ClipRef picked = theme_clip();
    skip->invoke_click();  // hidden by now; even a forced click must not restart anything
    EXPECT_EQ(theme_clip(), picked);

    // A second run in the same scene: one Skip listener, one ending.
    start_run_in("RLV2");
    EXPECT_EQ(theme_clip(), run_in_music);
    EXPECT_EQ(skip->on_click().listener_count(), 1);
    ASSERT_EQ(finger(skip), "");
    expect_ended("RLV2");
}

// The pick is from [0, count - 1): the last track never plays, every other one does.
TEST_F(RunInTest, MusicNeverPicksTheLastTrack) {
    struct Case {
        int tracks;
        std::set<std::string> allowed;
    };
    const Case cases[] = {{1, {"track0"}}, {2, {"track0"}}, {3, {"track0", "track1"}},
                          {4, {"track0", "track1", "track2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tracks);
        run_in->GameBGSound.clear();
        for (int i = 0; i < c.tracks; ++i) run_in->GameBGSound.push_back(clip("track" + std::to_string(i)));
        std::set<std::string> seen;
        for (int i = 0; i < 200; ++i) {
            start_run_in("RLV1");
            run_in->StartGame_RunIn();
            seen.insert(theme_clip()->name());
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST_F(RunInTest, NoMusicTrackIsLoggedNotFatal) {
    engine::log::Capture log;
    run_in->GameBGSound.clear();
    start_run_in("RLV3");
    run_in->StartGame_RunIn();
    EXPECT_TRUE(log.contains("GameBGSound"));
    EXPECT_TRUE(player->active_self());
    EXPECT_FALSE(run_in->enabled());
}

}  // namespace
