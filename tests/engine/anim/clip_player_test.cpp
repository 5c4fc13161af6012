/*
 * Plays clips on an object in a stepped world and checks when they end, how poses and events
 * follow, and what stopping, fading and disabling leave behind. The fixture builds the object with
 * a Recorder and a ClipPlayer. A test adds clips under a name, plays them by that name, moves time
 * on with frames() or one long step, and reads back the player, the transforms or the recorder.
 */
#include <gtest/gtest.h>

#include "engine/anim/clip_player.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/anim/anim_test_util.h"

namespace {

using engine::ClipPlayer;
using engine::GameObject;
using engine::make_clip;
using engine::Vec3;
using engine::WrapMode;

class ClipPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        go = GameObject::create("Gun_AK");
        recorder = go->add_component<animtest::Recorder>(std::vector<std::string>{"Shell", "Done", "Tick"});
        player = go->add_component<ClipPlayer>();
    }
    void TearDown() override { engine::log::set_terminal(true); }
    // A frame is 1/60 s, so 30 frames are half a second.
    void frames(int n) { w.run_frames(n); }

    engine::World w;
    engine::log::Capture cap;
    GameObject* go = nullptr;
    animtest::Recorder* recorder = nullptr;
    ClipPlayer* player = nullptr;
};

// Plays from a behaviour's update, the way weapons do.
class Trigger : public engine::Behaviour {
public:
    ClipPlayer* player = nullptr;
    std::string clip;
    bool fire = false;
    double played_at = -1.0;
    void update() override {
        // Waits for a running clip to end, and drops the request before playing, so one request
        // gives one play.
        if (!fire || player->is_playing()) return;
        fire = false;
        player->play(clip);
        played_at = engine::Time::time();
    }
};

// The rows end 1.0, about 0.4545 and 0.45 s after play. The middle one falls between frames,
// 0.4545 × 60 = 27.3, so the clip has to run on to the 28th.
TEST_F(ClipPlayerTest, OnceClipStopsAfterLengthOverSpeed) {
    struct Case {
        float length, speed;
    } cases[] = {{1.0f, 1.0f}, {0.5f, 1.1f}, {0.9f, 2.0f}};
    for (auto c : cases) {
        SCOPED_TRACE(c.length / c.speed);
        // Adding under a name in use replaces the clip, which is why the length read after the
        // loop is the last row's 0.9.
        player->add_clip(make_clip("fire", c.length));
        player->set_speed("fire", c.speed);
        auto* t = go->add_component<Trigger>();
        t->player = player;
        t->clip = "fire";
        t->fire = true;
        // Playing happens inside Trigger's update, so one frame must pass before played_at is set.
        frames(1);
        ASSERT_GE(t->played_at, 0.0);
        EXPECT_TRUE(player->is_playing("fire"));
        const double ends = t->played_at + c.length / c.speed;
        while (player->is_playing()) frames(1);
        // The first frame at or after played_at + length / speed, never earlier.
        EXPECT_GE(engine::Time::time() + 1e-6, ends);
        EXPECT_LT(engine::Time::time(), ends + 1.0 / 60.0 + 1e-6);
        w.destroy_immediate(t);
    }
    EXPECT_FLOAT_EQ(player->clip_length("fire"), 0.9f);
    EXPECT_EQ(player->clip_length("nope"), 0.0f);
}

TEST_F(ClipPlayerTest, PlayKeepsAPlayingClipsTimeAndStopRewinds) {
    player->add_clip(make_clip("idle", 2.0f, WrapMode::Loop));
    player->add_clip(make_clip("reload", 1.0f));
    ASSERT_TRUE(player->play("idle"));
    frames(30);
    // Repeating play on a running clip must not restart it: after 30 + 1 frames the time is 31/60,
    // where a restart would give 1/60.
    ASSERT_TRUE(player->play("idle"));
    frames(1);
    EXPECT_NEAR(player->time("idle"), 31.0f / 60.0f, 1e-4f);
    ASSERT_TRUE(player->play("reload"));
    EXPECT_FALSE(player->is_playing("idle"));
    player->stop();
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(player->time("reload"), 0.0f);
    EXPECT_FALSE(player->play("missing"));
    EXPECT_TRUE(cap.contains("no clip 'missing'"));
    // Longer than both clips, to show that idle does not come back once reload took over and was
    // stopped.
    frames(200);
    EXPECT_FALSE(player->is_playing("idle"));
}

TEST_F(ClipPlayerTest, CrossFadeBlendsPosesAndStopsTheOldClip) {
    auto run = make_clip("run", 1.0f, WrapMode::Loop);
    // Fixed poses at y 0 and y 2 make y twice idle's weight. 15 frames are 0.25 s of the 0.5 s
    // fade, giving weight 0.5 and y 1; the 31 frames by the end are past it.
    run->track().position_key(0, {0, 0, 0});
    auto idle = make_clip("idle", 1.0f, WrapMode::Loop);
    idle->track().position_key(0, {0, 2, 0});
    player->add_clip(run);
    player->add_clip(idle);
    player->play("run");
    frames(2);
    ASSERT_TRUE(player->cross_fade("idle", 0.5f));
    frames(15);
    EXPECT_TRUE(player->is_playing("run"));
    EXPECT_TRUE(player->is_playing("idle"));
    EXPECT_NEAR(player->weight("idle"), 0.5f, 0.02f);
    EXPECT_NEAR(go->transform()->local_position().y, 1.0f, 0.05f);
    frames(16);
    EXPECT_FALSE(player->is_playing("run"));
    EXPECT_TRUE(player->is_playing("idle"));
    EXPECT_NEAR(go->transform()->local_position().y, 2.0f, 1e-4f);
}

TEST_F(ClipPlayerTest, ClipEventsFireOncePerPass) {
    auto fire = make_clip("fire", 0.5f);
    fire->add_event(0.1f, "Shell").add_event(0.5f, "Done");
    auto spin = make_clip("spin", 0.2f, WrapMode::Loop);
    spin->add_event(0.05f, "Tick");
    player->add_clip(fire);
    player->add_clip(spin);
    player->play("fire");
    frames(60);
    EXPECT_EQ(recorder->count("Shell"), 1);
    EXPECT_EQ(recorder->count("Done"), 1);
    player->play("fire");
    w.step(2.0);  // one long frame passes both events and the end
    EXPECT_EQ(recorder->count("Shell"), 2);
    EXPECT_EQ(recorder->count("Done"), 2);
    EXPECT_FALSE(player->is_playing());
    player->play("spin");
    // A lap is 0.2 s, so ticks fall at 0.05, 0.25, 0.45, 0.65 and 0.85.
    w.step(1.0);  // five laps
    EXPECT_EQ(recorder->count("Tick"), 5);
}

TEST_F(ClipPlayerTest, TracksHitKeyframesAndInterpolateBetween) {
    // Track names are paths from the player's object, so these names must match "Camera" and
    // "Camera/Gun" below.
    GameObject* cam = GameObject::create("Camera", go->transform());
    GameObject* gun = GameObject::create("Gun", cam->transform());
    auto path = make_clip("path", 3.0f, WrapMode::ClampForever);
    path->track("Camera")
        .smooth()
        .position_key(0, {0, 0, 0})
        .position_key(1, {10, 0, 0})
        .position_key(2, {10, 0, 10})
        .position_key(3, {0, 0, 10});
    path->track("Camera/Gun")
        .euler_key(0, {0, 0, 0})
        .euler_key(2, {0, 90, 0})
        .scale_key(0, {1, 1, 1})
        .scale_key(2, {3, 3, 3});
    player->add_clip(path);
    player->play("path");

    const auto& cam_track = path->tracks[0];
    const auto& gun_track = path->tracks[1];
    EXPECT_EQ(cam_track.sample_position(1.0f), Vec3(10, 0, 0));
    EXPECT_EQ(cam_track.sample_position(2.0f), Vec3(10, 0, 10));
    EXPECT_EQ(cam_track.sample_position(-1.0f), Vec3(0, 0, 0));
    EXPECT_EQ(cam_track.sample_position(9.0f), Vec3(0, 0, 10));
    // The curve bulges past the straight chord between keys; linear stays on it.
    const Vec3 mid = cam_track.sample_position(1.5f);
    EXPECT_GT(mid.x, 10.0f);
    EXPECT_NEAR(mid.z, 5.0f, 1e-4f);
    // Halfway from 0 to 90 degrees and from scale 1 to 3, as this track is not smoothed.
    EXPECT_NEAR(engine::math::angle(gun_track.sample_rotation(1.0f), engine::math::euler(0, 45, 0)), 0.0f, 0.01f);
    EXPECT_NEAR(gun_track.sample_scale(1.0f).x, 2.0f, 1e-5f);

    frames(60);  // one second in
    EXPECT_NEAR(engine::math::distance(cam->transform()->local_position(), Vec3(10, 0, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(engine::math::angle(gun->transform()->local_rotation(), engine::math::euler(0, 45, 0)), 0.0f, 0.05f);
    frames(180);
    EXPECT_TRUE(player->is_playing());  // clamp forever keeps playing, holding the end
    EXPECT_NEAR(engine::math::distance(cam->transform()->local_position(), Vec3(0, 0, 10)), 0.0f, 1e-4f);
    EXPECT_NEAR(gun->transform()->local_scale().x, 3.0f, 1e-5f);
}

// A track without a target is skipped alone. The other one reaches z 2 at 1 s, and that pose stays
// after the clip ends, as 70 frames are about 1.17 s.
TEST_F(ClipPlayerTest, MissingTrackTargetWarnsAndOthersStillMove) {
    auto clip = make_clip("pose", 1.0f);
    clip->track("NoSuchChild").position_key(0, {1, 1, 1});
    clip->track().position_key(0, {0, 0, 0}).position_key(1, {0, 0, 2});
    player->add_clip(clip);
    player->play("pose");
    frames(70);
    EXPECT_TRUE(cap.contains("missing child 'NoSuchChild'"));
    EXPECT_NEAR(go->transform()->local_position().z, 2.0f, 1e-4f);
}

TEST_F(ClipPlayerTest, DefaultClipPlaysWhenEnabledAndDisablingFreezes) {
    GameObject* knife = GameObject::create("Knife");
    knife->set_active(false);
    auto* p = knife->add_component<ClipPlayer>();
    p->add_clip(make_clip("draw", 1.0f));
    p->default_clip = "draw";
    EXPECT_FALSE(p->is_playing());
    knife->set_active(true);
    EXPECT_TRUE(p->is_playing("draw"));
    frames(30);
    p->set_enabled(false);
    // These two seconds are longer than the clip, so a clock still running would have ended it.
    // Once enabled again, 30 + 31 = 61 frames just pass its one second.
    frames(120);
    EXPECT_TRUE(p->is_playing("draw"));
    EXPECT_NEAR(p->time("draw"), 0.5f, 1e-4f);
    p->set_enabled(true);
    frames(31);
    EXPECT_FALSE(p->is_playing());
}

}  // namespace

namespace {
// Takes the event's argument as a message, which the Recorder's operations do not. speed tells
// failures apart: -1 means no message came, -2 that its argument could not be read as an int.
struct SpeedTaker : engine::Behaviour {
    int speed = -1;
    SpeedTaker() {
        on_message("SetNavmeshSpeed", [this](const engine::MessageArg& a) { speed = engine::arg_as<int>(a, -2); });
    }
};
}  // namespace

TEST_F(ClipPlayerTest, AnEventHandsItsArgumentToTheOperation) {
    auto* taker = go->add_component<SpeedTaker>();
    auto walk = make_clip("walk", 0.5f);
    walk->add_event(0.2f, "SetNavmeshSpeed", 3);
    player->add_clip(walk);
    player->play("walk");
    frames(60);
    EXPECT_EQ(taker->speed, 3);
}
