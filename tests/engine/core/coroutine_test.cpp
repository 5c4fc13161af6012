// Coroutines and delayed calls: waits in game and real time, stop rules, cancel by name.
#include <gtest/gtest.h>

#include "engine/engine.h"

using namespace engine;

namespace {

// Runs coroutines and named delayed calls on a stepped world and checks how far they got. Each
// coroutine writes its progress into stage, which a test reads after advancing a counted number of
// frames. Starting one runs its body up to the first wait inside the call itself, and the world's
// steps resume it from there. The frame counts assume sixty frames to a second and stop just short
// of and just past a due time.
struct Seq : Behaviour {
    int stage = 0;
    bool flag = false;
    int calls = 0;
    Coroutine game_wait() {
        stage = 1;
        co_await seconds(1.0f);
        stage = 2;
    }
    Coroutine real_wait() {
        stage = 1;
        co_await real_seconds(0.5f);
        stage = 2;
    }
    Coroutine frames() {
        for (;;) {
            ++stage;
            co_await next_frame();
        }
    }
    Coroutine child() {
        co_await seconds(0.1f);
        stage += 10;
    }
    Coroutine parent() {
        co_await child();
        stage += 1;
        co_await until([this] { return flag; });
        stage += 100;
    }
    void awake() override {
        // Puts the call under the name that invoke() and cancel_invoke() use. It is done in awake,
        // which has run by the time add_component returns, so a test can invoke it straight away.
        expose("Ping", [this] { ++calls; });
    }
};

struct Coroutines : ::testing::Test {
    World world;
    Seq* seq = nullptr;
    void SetUp() override { seq = GameObject::create("s")->add_component<Seq>(); }
};

}  // namespace

TEST_F(Coroutines, StartingRunsToTheFirstWaitAndGameTimeWaitsFreezeAtTimeScaleZero) {
    seq->start_coroutine(seq->game_wait());
    EXPECT_EQ(seq->stage, 1);
    world.clock().set_time_scale(0.0f);
    world.run_frames(600);
    EXPECT_EQ(seq->stage, 1);
    world.clock().set_time_scale(1.0f);
    // The wait is due after 60 frames; 59 and then 2 more straddle it, so rounding in the summed
    // frame times cannot decide the result.
    world.run_frames(59);
    EXPECT_EQ(seq->stage, 1);
    world.run_frames(2);
    EXPECT_EQ(seq->stage, 2);
}

TEST_F(Coroutines, RealTimeWaitsIgnoreTheTimeScale) {
    world.clock().set_time_scale(0.0f);
    seq->start_coroutine(seq->real_wait());
    world.run_frames(29);
    EXPECT_EQ(seq->stage, 1);
    world.run_frames(2);
    EXPECT_EQ(seq->stage, 2);
}

TEST_F(Coroutines, DeactivationStopsCoroutinesButDisablingTheBehaviourDoesNot) {
    auto h = seq->start_coroutine(seq->frames());
    world.run_frames(3);
    // One count comes from the start itself, which runs to the first wait, and three from the
    // frames.
    EXPECT_EQ(seq->stage, 4);
    seq->set_enabled(false);
    world.run_frames(3);
    EXPECT_EQ(seq->stage, 7);
    EXPECT_TRUE(h.running());
    seq->game_object()->set_active(false);
    world.run_frames(3);
    EXPECT_EQ(seq->stage, 7);
    EXPECT_FALSE(h.running());
    seq->game_object()->set_active(true);
    world.run_frames(3);
    EXPECT_EQ(seq->stage, 7);  // not restarted
}

TEST_F(Coroutines, StartOnInactiveObjectIsRefusedWithALogLine) {
    log::Capture cap;
    seq->game_object()->set_active(false);
    auto h = seq->start_coroutine(seq->frames());
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(cap.contains("Coroutine couldn't be started"));
}

TEST_F(Coroutines, AwaitingAChildAndAConditionAndStoppingByHandle) {
    auto h = seq->start_coroutine(seq->parent());
    // Five frames are about 0.083 s, short of the child's 0.1 s; eight are about 0.133 s. The
    // child then adds 10 and the parent 1, giving 11.
    world.run_frames(5);
    EXPECT_EQ(seq->stage, 0);
    world.run_frames(3);
    EXPECT_EQ(seq->stage, 11);
    world.run_frames(10);
    EXPECT_EQ(seq->stage, 11);
    seq->flag = true;
    world.step(1.0 / 60);
    EXPECT_EQ(seq->stage, 111);
    EXPECT_FALSE(h.running());

    auto f = seq->start_coroutine(seq->frames());
    // Read after the start, which has already raised stage once.
    int before = seq->stage;
    seq->stop_coroutine(f);
    world.run_frames(3);
    EXPECT_EQ(seq->stage, before);
    EXPECT_FALSE(f.running());
}

TEST_F(Coroutines, DelayedCallsRunInGameTimeAndCancelByName) {
    seq->invoke("Ping", 0.5f);
    world.run_frames(29);
    EXPECT_EQ(seq->calls, 0);
    world.run_frames(2);
    EXPECT_EQ(seq->calls, 1);

    seq->invoke_repeating("Ping", 0.0f, 0.25f);
    world.run_frames(60);  // at 0, .25, .5, .75 (1.0 lands on the next frame boundary)
    // One call from the single invoke plus four repeats make 5. The repeat due at 1.0 s may fall
    // on either side of the last frame, so this is a lower bound.
    EXPECT_GE(seq->calls, 5);
    EXPECT_TRUE(seq->is_invoking("Ping"));
    seq->cancel_invoke("Ping");
    int n = seq->calls;
    world.run_frames(60);
    EXPECT_EQ(seq->calls, n);
    EXPECT_FALSE(seq->is_invoking("Ping"));

    seq->invoke("Ping", 1.0f);
    world.clock().set_time_scale(0.0f);
    world.run_frames(120);
    EXPECT_EQ(seq->calls, n);
}

TEST_F(Coroutines, DelayedCallOfAnUnknownNameWarnsAndEndsWithTheObject) {
    log::Capture cap;
    seq->invoke("Nope", 0.0f);
    world.step(1.0 / 60);
    EXPECT_TRUE(cap.contains("Nope"));
    seq->invoke("Ping", 0.5f);
    // The call is due about 30 frames on, long after the object is gone, and the 60 frames run
    // past that moment.
    world.destroy(seq->game_object());
    world.run_frames(60);  // no crash calling into a dead object
    SUCCEED();
}

namespace {
struct OwnsWhatItWaitsFor : Behaviour {
    std::shared_ptr<int> flag = std::make_shared<int>(0);
    bool done = false;
    Coroutine run() {
        // A copy held by the coroutine itself, so the waiting predicate does not depend on the
        // member.
        auto f = flag;
        auto ready = [f] { return *f > 0; };  // named: see until() in coroutine.h
        co_await until(ready);
        done = true;
    }
};
}  // namespace

TEST(CoroutineWaits, APredicateOwningStateKeepsItAliveAndReleasesItOnce) {
    World world;
    auto* b = GameObject::create("w")->add_component<OwnsWhatItWaitsFor>();
    b->start_coroutine(b->run());
    world.run_frames(3);
    EXPECT_GT(b->flag.use_count(), 1);
    *b->flag = 1;
    world.run_frames(2);
    EXPECT_TRUE(b->done);
    // Only the member still holds the flag: a copy left behind would keep the count higher, and
    // one released twice would bring it too low.
    EXPECT_EQ(b->flag.use_count(), 1);
}
