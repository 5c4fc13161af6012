// The five level intros on a small cut-scene rig: a camera with a path animation whose
// events start the dialogue routines, the dialogue canvas with Skip, gameplay and
// intro-only objects, and the audio manager's "Theme" row.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/graphic.h"
#include "game/cutscenes/BridgeCut_Scene_Script.h"
#include "game/cutscenes/CityCut_Scene_Script.h"
#include "game/cutscenes/CutSceneZombiePos.h"
#include "game/cutscenes/CutScene_HelperScript.h"
#include "game/cutscenes/PrisonCut_Scene_Script.h"
#include "game/cutscenes/TrainCut_Scene_Script.h"
#include "game/cutscenes/Tutorial_CutScene_script.h"
#include "game/mission/GameMission_DataManger_Script.h"
#include "shell/Audio_Manager.h"

using engine::GameObject;

namespace {

// Presses the button as a finger at its centre would: "" when it clicked, else why not.
std::string finger(engine::Button* b) {
    // A missing button becomes a text too, so a test comparing with "" fails with a reason and
    // does not dereference null.
    return b ? engine::World::current().system<engine::UiSystem>().finger_click(*b) : "no button";
}


engine::ClipRef clip(const std::string& name) {
    // The samples are all zero and last 60 s at 8000 a second. That outlasts the longest rig path,
    // 45 s for five routines, so a clip started during a test does not run out before the checks.
    return std::make_shared<engine::AudioClip>(name, 8000, 1, std::vector<std::int16_t>(8000 * 60));
}

// Routine k of an intro starts kSpacing seconds after routine k-1, the first at kFirst:
// far enough apart that no two routines overlap.
constexpr float kFirst = 1.0f;
// With these values routine 3 starts at 1 + 2 * 8 = 17 s.
constexpr float kSpacing = 8.0f;

// One intro's input and its expected script. The same value drives building the rig, starting the
// intro and checking it.
struct IntroCase {
    int mission;
    // Serves as the animator's bool, the name of its path state and the prefix of its event names,
    // so "LV2" leads to events such as "LV2_Dialoge1".
    const char* flag;
    // Sets how many events the path gets and, through that, how long the path is.
    int routines;
    std::vector<std::string> lines;  // what the dialogue line shows, in order ("-": hidden)
};

// GoogleTest finds this by argument lookup and prints the flag; without it a failing case would be
// shown as raw bytes.
void PrintTo(const IntroCase& c, std::ostream* os) { *os << c.flag; }

// Compares exactly, and gives "?" for a colour outside the three, so an unexpected colour fails
// the script comparison.
std::string colour_name(const engine::Vec4& c) {
    if (c == engine::Vec4(1, 0, 0, 1)) return "R";
    if (c == engine::Vec4(1, 1, 1, 1)) return "W";
    if (c == engine::Vec4(0.5f, 0.5f, 0.5f, 1)) return "G";
    return "?";
}

// A test calls build() for one intro, starts it through the bootstrap and steps the world with
// run_recording(), which notes each change of the dialogue line. The expect_ functions check the
// two stable states, intro running and play handed over. The raw pointers are set by build() and
// are null before it.
class IntroTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    // Builds the rig for one intro; the camera carries all five, as in the mission scenes.
    void build(const IntroCase& c) {
        world.begin_batch();
        audio = GameObject::create("AudioManager")->add_component<Audio_Manager>();
        Audio_Variables theme;
        theme.name = "Theme";
        theme.clip = clip("menu_theme");
        audio->Audios.push_back(theme);

        camera = GameObject::create("CutSceneCamera");
        // Starts hidden, since showing the camera is one of the start steps that expect_running()
        // checks.
        camera->set_active(false);
        anim = camera->add_component<engine::Animator>();
        auto ctl = std::make_shared<engine::AnimatorController>();
        ctl->add_state("Idle", 1.0f, true);
        ctl->add_bool(c.flag);
        // Leaves 12 s after the last event. For three routines the path lasts 1 + 24 + 4 = 29 s
        // and the last event is at 17 s, so the last routine can end the intro before the path
        // runs out.
        const float length = kFirst + kSpacing * static_cast<float>(c.routines) + 4.0f;
        engine::AnimatorState& path = ctl->add_state(c.flag, length);
        // Events carry names built from the flag and k, counted from 1: "LV1_Dialoge1" at 1 s,
        // "LV1_Dialoge2" at 9 s and so on.
        for (int k = 1; k <= c.routines; ++k)
            path.clip->add_event(kFirst + kSpacing * static_cast<float>(k - 1),
                                 std::string(c.flag) + "_Dialoge" + std::to_string(k));
        // Only z changes along the path, so a z above 0 proves that the camera is flying.
        path.clip->track().position_key(0.0f, engine::Vec3(0, 2, 0)).position_key(length, engine::Vec3(0, 2, 100));
        // The flag alone drives both transitions: setting it leaves Idle for the path, clearing it
        // leads back.
        ctl->add_transition("Idle", c.flag).when(engine::ConditionMode::If, c.flag);
        ctl->add_transition(c.flag, "Idle").when(engine::ConditionMode::IfNot, c.flag);
        ctl->default_state = "Idle";
        anim->set_controller(ctl);

        tutorial = camera->add_component<Tutorial_CutScene_script>();
        prison = camera->add_component<PrisonCut_Scene_Script>();
        city = camera->add_component<CityCut_Scene_Script>();
        bridge = camera->add_component<BridgeCut_Scene_Script>();
        train = camera->add_component<TrainCut_Scene_Script>();
        // All five start disabled, so the intro found enabled later was switched on by the
        // bootstrap.
        for (engine::Behaviour* b : std::vector<engine::Behaviour*>{tutorial, prison, city, bridge, train})
            b->set_enabled(false);

        canvas = GameObject::create("CutSceneCanvas");
        canvas->set_active(false);
        line = GameObject::create("Line", canvas->transform())->add_component<engine::Text>();
        // With the line hidden at the start, the first recorded entry is "-".
        line->game_object()->set_active(false);
        canvas->add_component<engine::Canvas>();  // a finger reaches the Skip button there
        GameObject* skip_go = GameObject::create("Skip", canvas->transform());
        // The placement and the image below give Skip an area on the canvas that a finger can hit.
        skip_go->add_component<engine::RectTransform>()->place(engine::Anchor::TopRight, engine::Vec2(-30.0f),
                                                               engine::Vec2(140.0f, 64.0f));
        skip_go->add_component<engine::Image>();
        skip = skip_go->add_component<engine::Button>();
        player = GameObject::create("Player");
        spawner = GameObject::create("Spawner");
        marker = GameObject::create("IntroProps");
        // Gameplay objects start shown and the intro's props hidden, the reverse of what a running
        // intro must show.
        marker->set_active(false);

        auto* helper = GameObject::create("SceneHelper")->add_component<CutScene_HelperScript>();
        for (int i = 0; i < 3; ++i) {
            auto* a = GameObject::create("Door")->add_component<engine::Animator>();
            // Disabled so that a test can see which animators the start steps enable: both doors
            // for mission 0, the shutter for mission 2.
            a->set_enabled(false);
            doors.push_back(a);
        }
        helper->Door1 = doors[0];
        helper->Door2 = doors[1];
        helper->Shutter = doors[2];

        boot = GameObject::create("Bootstrap")->add_component<GameMission_DataManger_Script>();
        boot->CutSceneCamera = camera;
        boot->set_enabled(false);  // the tests start the intro themselves

        switch (c.mission) {
            case 0:
                wire(*tutorial);
                for (int i = 0; i < 3; ++i) {
                    GameObject* z = GameObject::create("CutZombie");
                    // The zombies stand at z 10 and their marks stay at the origin, so sliding
                    // shows as a falling z.
                    z->transform()->set_position(engine::Vec3(static_cast<float>(i), 0, 10));
                    auto* slide = z->add_component<CutSceneZombiePos>();
                    slide->EndPosZom = GameObject::create("Mark")->transform();
                    slide->LerpTime = 1.0f;
                    zombies.push_back(slide);
                }
                tutorial->Zombie1 = zombies[0]->game_object();
                tutorial->Zombie2 = zombies[1]->game_object();
                tutorial->Zombie3 = zombies[2]->game_object();
                // Held as the base type, so the shared checks can ask whether it is enabled
                // without knowing which intro runs.
                intro = tutorial;
                break;
            case 1: wire(*prison); intro = prison; break;
            case 2: wire(*city); intro = city; break;
            case 3: wire(*bridge); intro = bridge; break;
            default: wire(*train); intro = train; break;
        }
        world.end_batch();
        world.run_frames(1);  // the audio manager starts
    }

    // A template because the five scripts are wired through equally named fields; a script passed
    // here must have every one of them.
    template <class T>
    void wire(T& s) {
        // The first list is hidden while the intro runs and shown again at its end; the second is
        // treated the other way round.
        s.GameOBJs = {player, spawner};
        s.CutSOBJs = {marker};
        s.DialogeText = line;
        s.SkipBTN = skip;
        s.CameraAnim = anim;
        s.CutSceneCamera = camera;
        s.CutSceneCanves = canvas;
        // This clip takes over the "Theme" row during the intro, and the mission's clip replaces
        // it at the end.
        s.CutSceneSound = intro_music;
        s.GameBGSound = mission_music;
    }

    std::string shown() const {
        // Asks for visibility through the parents, so hiding the whole canvas counts as a hidden
        // line even if the line's own object is still active.
        if (!line->game_object()->active_in_hierarchy()) return "-";
        return line->text + "|" + colour_name(line->color);
    }
    // Steps frames, keeping every change of what the line shows.
    void run_recording(float seconds) {
        // Rounds up to whole frames at 60 a second: 0.5 s gives 30 frames.
        const int frames = static_cast<int>(std::ceil(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            // One frame at a time, because a line replaced within a longer run would go
            // unrecorded.
            world.run_frames(1);
            record();
        }
    }
    void record() {
        const std::string s = shown();
        // Repeats are dropped but a change of colour alone counts: LV4's "UUUUURRRRGGGGGG" appears
        // first as R and then as W, which makes two entries.
        if (seen.empty() || seen.back() != s) {
            seen.push_back(s);
            seen_at.push_back(world.clock().time());
        }
    }
    // build() does not set the source; the manager does once it starts, so this is valid only
    // after build()'s first frame.
    engine::ClipRef theme_clip() const { return audio->Audios[0].source->clip; }

    void expect_running(const char* flag) {
        EXPECT_TRUE(camera->active_self());
        EXPECT_TRUE(canvas->active_self());
        EXPECT_TRUE(marker->active_self());
        EXPECT_FALSE(player->active_self());
        EXPECT_FALSE(spawner->active_self());
        EXPECT_TRUE(anim->get_bool(flag));
        EXPECT_TRUE(intro->enabled());
        EXPECT_EQ(theme_clip(), intro_music);
    }
    void expect_ended(const char* flag) {
        EXPECT_FALSE(marker->active_self());
        EXPECT_TRUE(player->active_self());
        EXPECT_TRUE(spawner->active_self());
        EXPECT_FALSE(anim->get_bool(flag));
        EXPECT_FALSE(camera->active_self());
        EXPECT_FALSE(canvas->active_self());
        EXPECT_FALSE(intro->enabled());
        EXPECT_EQ(theme_clip(), mission_music);
        // Swapping the clip is not enough; the source must also be playing after the change.
        EXPECT_TRUE(audio->Audios[0].source->is_playing());
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
    engine::ClipRef intro_music = clip("intro_music");
    engine::ClipRef mission_music = clip("mission_music");
    Audio_Manager* audio = nullptr;
    GameObject* camera = nullptr;
    engine::Animator* anim = nullptr;
    Tutorial_CutScene_script* tutorial = nullptr;
    PrisonCut_Scene_Script* prison = nullptr;
    CityCut_Scene_Script* city = nullptr;
    BridgeCut_Scene_Script* bridge = nullptr;
    TrainCut_Scene_Script* train = nullptr;
    engine::Behaviour* intro = nullptr;
    GameObject* canvas = nullptr;
    engine::Text* line = nullptr;
    engine::Button* skip = nullptr;
    GameObject* player = nullptr;
    GameObject* spawner = nullptr;
    GameObject* marker = nullptr;
    std::vector<engine::Animator*> doors;
    std::vector<CutSceneZombiePos*> zombies;
    GameMission_DataManger_Script* boot = nullptr;
    std::vector<std::string> seen;
    // World time of each entry in seen, index for index.
    std::vector<double> seen_at;
};

// A "-" is a stretch with the line hidden; two texts in a row mean the second replaced the first
// directly. Each row's index equals its mission number, which the single tests use when they pair
// kIntros[n] with StartCutScene_Helper(n).
const IntroCase kIntros[] = {
    {0, "LV1", 3,
     {"-", "I HOPE THIS DOOR WON'T OPEN....|W", "OH NO!!|W", "-", "OMG WHAT IS GOING ON? THIS IS TERRIFING|W", "-",
      "NO NO NO!!|W", "THERE IS NO WAY OUT!!!|W", "I GUESS I HAVE TO FIGHT MY WAY OUT|W", "-"}},
    {1, "LV2", 4,
     {"-", "OMG, Am i the only one alive left ?|W", "This is Unbelievable !|W", "-", "Where Am I ?|W",
      " Prison Z01 ? Zombies are kept in a prison ? ....|W", "-", "UURRRRGGGGGGG|R", "-", "Okay Come on, Come on|W",
      "I Am Ready|W", "-"}},
    {2, "LV3", 5,
     {"-", "Finally A view of the OutSide|W", "-", "I forgot how the air Outside feels|W", "-",
      "Yes!! A car i can finally escape from this area|W", "-", "I hope this Car Works.....|W", "UURRRRGGGGGGG|R", "-",
      "Not Again, Please Not Again|W", "-", "You want a peice of me, huh?|W", "Come and get your's !|W", "-"}},
    {3, "LV4", 5,
     {"-", "I think i am no that far from the main land|W", "-", "The car is low on gas....|W",
      "One of these vehicle must have some gas left|W", " (Whimpering Noice) |G", "Hello is there someone??|W",
      "UUUUURRRRGGGGGG|R", "UUUUURRRRGGGGGG|W", "Are you kidding me? Again ?|W", "Here we go again, Come on!|W", "-"}},
    {4, "LV5", 5,
     {"-", "Finally i m out of there|W", "(Heli Carshing)|G", "This is getting out of hands|W",
      "I need to find a way out|W", "-", "Here is an opening !|W", "UUURRRGGGGGGGGG|R", "Nope Nope Nope|W",
      "Feels like Déjà vu|W", "-"}},
};

class IntroScriptTest : public IntroTest, public ::testing::WithParamInterface<IntroCase> {};

// Each intro through the bootstrap, from its start steps to the end its last routine
// calls: every line, colour and show/hide in order, and the hand-over to play.
TEST_P(IntroScriptTest, PlaysItsScriptAndHandsOver) {
    const IntroCase& c = GetParam();
    build(c);
    // Capturing has to begin before the start call, which is when the message is logged.
    engine::log::Capture log;
    boot->StartCutScene_Helper(c.mission);
    // Notes the state right after the start call, before any frame has run.
    record();
    expect_running(c.flag);
    if (c.mission == 0) {
        EXPECT_TRUE(log.contains("CutScene Start1"));
        EXPECT_TRUE(doors[0]->enabled() && doors[1]->enabled());
        EXPECT_FALSE(doors[2]->enabled());
    }
    if (c.mission == 2) {
        EXPECT_TRUE(doors[2]->enabled());
    }

    // Half way to the first line the camera is flying its path and nothing is said yet.
    run_recording(kFirst * 0.5f);
    EXPECT_GT(camera->transform()->position().z, 0.0f);
    EXPECT_EQ(seen.back(), "-");
    expect_running(c.flag);

    // Together with the half second above, this ends 8.5 s after the last routine began and 3.5 s
    // before the path's end. The hand-over therefore has to come from the routine and not from the
    // path.
    run_recording(kFirst + kSpacing * static_cast<float>(c.routines));
    // Comparing whole lists also catches an extra line, a missing hide or a wrong order.
    EXPECT_EQ(seen, c.lines);
    expect_ended(c.flag);
}

// The flag becomes the case's name, so a single intro can be picked by a test filter such as
// "*LV3".
INSTANTIATE_TEST_SUITE_P(Intros, IntroScriptTest, ::testing::ValuesIn(kIntros),
                         [](const ::testing::TestParamInfo<IntroCase>& i) { return std::string(i.param.flag); });

TEST_F(IntroTest, TutorialZombiesStartSlidingWithTheSecondLine) {
    build(kIntros[0]);
    boot->StartCutScene_Helper(0);
    // Stops 2.9 s after the first routine began, just before the second line. The 12 frames
    // further down add 0.2 s and cross that moment, so the line and the slide must both start
    // inside this gap.
    world.run_frames(static_cast<int>((kFirst + 2.9f) * 60.0f));
    EXPECT_EQ(line->text, "I HOPE THIS DOOR WON'T OPEN....");
    for (auto* z : zombies) EXPECT_FALSE(z->ZombieStarrmovie);
    world.run_frames(12);
    EXPECT_EQ(line->text, "OH NO!!");
    for (auto* z : zombies) {
        EXPECT_TRUE(z->ZombieStarrmovie);
        EXPECT_LT(z->transform()->position().z, 10.0f);  // on its way to the mark at z 0
    }
}

// Skip during mission 1's first line: play starts in the same call, no further line ever
// shows, and the mission music plays.
TEST_F(IntroTest, SkipDuringTheFirstLineEndsTheIntroAtOnce) {
    build(kIntros[1]);
    boot->StartCutScene_Helper(1);
    run_recording(kFirst + 1.0f);
    ASSERT_EQ(shown(), "OMG, Am i the only one alive left ?|W");
    // A real press through the UI system, so the canvas, the placement and the button all take
    // part.
    ASSERT_EQ(finger(skip), "");
    // Checked with no frame in between, which is what makes the hand-over immediate.
    expect_ended("LV2");
    // From 2 s to 42 s, past the whole 37 s path, so a routine that was still alive or a late
    // event would have shown itself.
    run_recording(40.0f);
    // The text remains in the hidden line; a later routine would have overwritten it.
    EXPECT_EQ(line->text, "OMG, Am i the only one alive left ?");
    EXPECT_EQ(seen.back(), "-");
    EXPECT_EQ(theme_clip(), mission_music);
    // One listener remains after the start and the skip; a second would make one press act twice.
    EXPECT_EQ(skip->on_click().listener_count(), 1);
}

// Timings the routines promise: mission 2's second line of its first routine comes 3.5 s
// after the first; mission 3's last line is hidden by the end of the intro.
TEST_F(IntroTest, CityLinesKeepTheirSpacing) {
    build(kIntros[2]);
    boot->StartCutScene_Helper(2);
    // Ends at 6 s, after the second line is due at 1 + 3.5 = 4.5 s.
    run_recording(kFirst + 5.0f);
    // The entries are "-", first line, "-", second line; the check guards the indexing below.
    ASSERT_GE(seen.size(), 4u);
    ASSERT_EQ(seen[1], "Finally A view of the OutSide|W");
    ASSERT_EQ(seen[3], "I forgot how the air Outside feels|W");
    // Changes are seen at frame ends, so the tolerance is one and a half frames, 0.025 s.
    EXPECT_NEAR(seen_at[3] - seen_at[1], 3.5, 1.5 / 60.0);
    EXPECT_NEAR(seen_at[2] - seen_at[1], 2.0, 1.5 / 60.0);
}

TEST_F(IntroTest, DialogueStopsWhenTheCameraIsHidden) {
    build(kIntros[3]);
    boot->StartCutScene_Helper(3);
    run_recording(kFirst + kSpacing + 1.0f);  // inside LV4_Dialoge2's 4 s wait
    ASSERT_EQ(line->text, "The car is low on gas....");
    // The routines belong to behaviours on the camera, so hiding it stops them. Left running, the
    // 4 s wait would end well within the next 10 s and bring a new line.
    camera->set_active(false);
    // The raw text is compared below because the canvas itself has not been hidden.
    run_recording(10.0f);
    EXPECT_EQ(line->text, "The car is low on gas....");
}

}  // namespace
