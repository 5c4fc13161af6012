/*
 * Steps a small world by hand and checks what an Animator makes of its controller: which state it
 * is in, when clip events fire, how poses blend and which mistakes are logged. A test describes
 * states and transitions in an AnimatorController, puts it on a fresh object, then sets
 * parameters, steps and reads the state back. Parameters act on transitions at the next step, so
 * the order set, step, look matters. The first state added is the one the animator starts in.
 * Events land in a Recorder, which must expose their names before they fire.
 */
#include <gtest/gtest.h>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/engine/anim/anim_test_util.h"

namespace {

using engine::Animator;
using engine::AnimatorController;
using engine::ConditionMode;
using engine::GameObject;

// GoogleTest builds a new fixture for each test, so the world and the captured log start fresh and
// warning counts can be exact. go and recorder point to the latest object from make() and dangle
// once that is destroyed.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { engine::log::set_terminal(false); }
    void TearDown() override { engine::log::set_terminal(true); }

    // Adds the Recorder before the Animator gets its controller, so the operations exist by the
    // time an event can fire. A call replaces go and recorder; a test that loops destroys the old
    // object first.
    Animator* make(std::shared_ptr<AnimatorController> c, std::vector<std::string> ops = {}) {
        go = GameObject::create("Zombie_01");
        recorder = go->add_component<animtest::Recorder>(std::move(ops));
        Animator* a = go->add_component<Animator>();
        a->set_controller(std::move(c));
        return a;
    }
    // Adding 0.5 rounds to the nearest whole step. 0.7 s at 1/60 is 42 steps, and a quotient of
    // 41.999 would otherwise be cut to 41.
    void run_seconds(double s, double dt = 1.0 / 60.0) {
        for (int i = 0; i < static_cast<int>(s / dt + 0.5); ++i) w.step(dt);
    }

    engine::World w;
    engine::log::Capture cap;
    GameObject* go = nullptr;
    animtest::Recorder* recorder = nullptr;
};

// Values are held as floats whatever the parameter's type: the test casts them for ints and
// compares them with 0 for bools.
struct ConditionCase {
    const char* name;
    engine::AnimatorParameterType type;
    ConditionMode mode;
    float threshold;
    float start;  // the parameter's default, which never passes
    float value;  // set before the second step (bools: 0/1)
    bool moves;
};

// Each row steps once at its start value, which must leave the state at Idle, and again after the
// new value is set, so a move comes from that change. The Greater and Less rows at the threshold
// pin those comparisons as strict: 0.5 is not greater than 0.5.
TEST_F(AnimatorTest, ConditionsDecideTransitions) {
    using T = engine::AnimatorParameterType;
    const ConditionCase cases[] = {
        {"bool true", T::Bool, ConditionMode::If, 0, 0, 1, true},
        {"bool false", T::Bool, ConditionMode::If, 0, 0, 0, false},
        {"bool not", T::Bool, ConditionMode::IfNot, 0, 1, 0, true},
        {"float greater", T::Float, ConditionMode::Greater, 0.5f, 0, 0.75f, true},
        {"float not greater", T::Float, ConditionMode::Greater, 0.5f, 0, 0.5f, false},
        {"float less", T::Float, ConditionMode::Less, 0.1f, 1, 0.0f, true},
        {"float not less", T::Float, ConditionMode::Less, 0.1f, 1, 0.1f, false},
        {"int equals", T::Int, ConditionMode::Equals, 2, 0, 2, true},
        {"int not equals", T::Int, ConditionMode::Equals, 2, 0, 1, false},
        {"int greater", T::Int, ConditionMode::Greater, 1, 0, 2, true},
        {"int less", T::Int, ConditionMode::Less, 1, 5, 0, true},
        {"int not less", T::Int, ConditionMode::Less, 1, 5, 1, false},
        {"int not-equal", T::Int, ConditionMode::NotEqual, 0, 0, 1, true},
        {"int not-equal same", T::Int, ConditionMode::NotEqual, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctl = std::make_shared<AnimatorController>();
        if (c.type == T::Bool) ctl->add_bool("p", c.start != 0.0f);
        if (c.type == T::Float) ctl->add_float("p", c.start);
        if (c.type == T::Int) ctl->add_int("p", static_cast<int>(c.start));
        ctl->add_state("Idle", 1.0f, true);
        ctl->add_state("Walk", 1.0f, true);
        ctl->add_transition("Idle", "Walk").when(c.mode, "p", c.threshold);
        Animator* a = make(ctl);
        w.step(1.0 / 60.0);
        EXPECT_TRUE(a->current_state_info().is_name("Idle"));
        if (c.type == T::Bool) a->set_bool("p", c.value != 0.0f);
        if (c.type == T::Float) a->set_float("p", c.value);
        if (c.type == T::Int) a->set_integer("p", static_cast<int>(c.value));
        w.step(1.0 / 60.0);
        EXPECT_EQ(a->current_state_info().is_name("Walk"), c.moves);
        w.destroy_immediate(go);
    }
}

TEST_F(AnimatorTest, AnyStateTransitionLeavesEveryStateButNotItsTarget) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_trigger("IsDieing").add_bool("run");
    ctl->add_state("Idle", 1.0f, true);
    ctl->add_state("Run", 1.0f, true);
    // An event at time 0 fires on entering Die, so the count at the end tells how often the state
    // was entered.
    ctl->add_state("Die", 2.0f, false).clip->add_event(0.0f, "OnDie");
    ctl->add_transition("Idle", "Run").when(ConditionMode::If, "run");
    ctl->add_any_state_transition("Die").when(ConditionMode::If, "IsDieing");
    Animator* a = make(ctl, {"OnDie"});
    a->set_bool("run", true);
    w.step(1.0 / 60.0);
    ASSERT_TRUE(a->current_state_info().is_name("Run"));
    a->set_trigger("IsDieing");
    w.step(1.0 / 60.0);
    EXPECT_TRUE(a->current_state_info().is_name("Die"));
    EXPECT_EQ(a->current_state_info().name_hash, Animator::string_to_hash("Die"));
    run_seconds(0.5);
    a->set_trigger("IsDieing");  // already there: no re-entry, the trigger waits
    run_seconds(0.5);
    EXPECT_TRUE(a->current_state_info().is_name("Die"));
    // About one second of the two-second clip has passed, hence 0.5; restarting at the second
    // trigger would give about 0.25.
    EXPECT_NEAR(a->current_state_info().normalized_time, 0.5f, 0.02f);
    EXPECT_TRUE(a->is_trigger_set("IsDieing"));
    EXPECT_EQ(recorder->count("OnDie"), 1);
}

// Two step sizes cover an exit time reached gradually and one jumped over. With 0.35 the clock
// reads 0.35, 0.70, 1.05, so the third step is the first past 0.9; with 1/60 it takes about 54
// steps.
TEST_F(AnimatorTest, ExitTimeTransitionsHappenWhenTheirTimeIsPassedEvenByOneBigStep) {
    for (double dt : {1.0 / 60.0, 0.35}) {
        SCOPED_TRACE(dt);
        auto ctl = std::make_shared<AnimatorController>();
        ctl->add_state("Attack", 1.0f, false);
        ctl->add_state("Idle", 1.0f, true);
        ctl->add_transition("Attack", "Idle").exit_at(0.9f);
        Animator* a = make(ctl);
        int steps = 0;
        // The limit of 100 steps ends the loop if the transition does not happen; the time check
        // below then fails instead of the test hanging.
        while (a->current_state_info().is_name("Attack") && steps < 100) {
            w.step(dt);
            ++steps;
        }
        EXPECT_NEAR(steps * dt, 0.9, dt + 1e-6);
        EXPECT_GE(steps * dt, 0.9 - 1e-6);
        w.destroy_immediate(go);
    }
}

// Exit points on this looping state lie at 0.5, 1.5 and so on. A plain test for "past 0.5" would
// leave right after done is set at 0.7; crossing the point is what counts, so the move comes
// between 1.4 and 1.55.
TEST_F(AnimatorTest, LoopingExitTimeWaitsForTheNextLapOnceConditionsHold) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_bool("done");
    ctl->add_state("Walk", 1.0f, true);
    ctl->add_state("Stop", 1.0f, false);
    ctl->add_transition("Walk", "Stop").exit_at(0.5f).when(ConditionMode::If, "done");
    Animator* a = make(ctl);
    run_seconds(0.7);
    a->set_bool("done", true);  // 0.2 past this lap's exit point
    run_seconds(0.7);           // now at 1.4: the next exit point (1.5) not yet reached
    EXPECT_TRUE(a->current_state_info().is_name("Walk"));
    run_seconds(0.15);
    EXPECT_TRUE(a->current_state_info().is_name("Stop"));
}

TEST_F(AnimatorTest, EventsFireOncePerPassAlsoWhenAStepJumpsLaps) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_state("Walk", 1.0f, true).clip->add_event(0.25f, "Step").add_event(0.0f, "Lap");
    Animator* a = make(ctl, {"Step", "Lap"});
    (void)a;
    run_seconds(3.1);
    // Stops the test on a wrong count, because the entry at index 1 is read next: index 0 is the
    // Lap at time 0, index 1 the first Step.
    ASSERT_EQ(recorder->count("Step"), 3);
    EXPECT_EQ(recorder->count("Lap"), 4);  // 0, 1, 2 and 3
    // Each at (or within a frame after) its time.
    EXPECT_NEAR(recorder->calls[1].second, 0.25 + 1.0 / 60.0, 1.0 / 60.0 + 1e-6);
    recorder->calls.clear();
    // The clip's clock goes from 3.1 to 6.6: Step at 3.25, 4.25, 5.25 and 6.25, Lap at 4, 5 and 6.
    w.step(3.5);  // one step over three and a half laps
    EXPECT_EQ(recorder->count("Step"), 4);
    EXPECT_EQ(recorder->count("Lap"), 3);
}

// The event sits exactly at the clip's length, where a range check that leaves out the end would
// miss it. Two more seconds pass at the held end without firing it again, and the time stays at 1
// rather than growing to 3.
TEST_F(AnimatorTest, EventAtTheEndOfAOneShotFiresOnceAndTheStateHolds) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_state("Attack", 1.0f, false).clip->add_event(1.0f, "MeleeDamage");
    Animator* a = make(ctl, {"MeleeDamage"});
    run_seconds(3.0);
    EXPECT_EQ(recorder->count("MeleeDamage"), 1);
    EXPECT_EQ(a->current_state_info().normalized_time, 1.0f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_trigger("IsAttacking").add_trigger("Unused");
    ctl->add_state("Idle", 1.0f, true);
    ctl->add_state("Attack", 0.5f, false);
    ctl->add_transition("Idle", "Attack").when(ConditionMode::If, "IsAttacking");
    ctl->add_transition("Attack", "Idle").exit_at(1.0f);
    Animator* a = make(ctl);
    a->set_trigger("IsAttacking");
    // Setting it twice before a step is the same as once: a trigger is a flag, not a counter.
    a->set_trigger("IsAttacking");
    a->set_trigger("Unused");
    w.step(1.0 / 60.0);
    EXPECT_TRUE(a->current_state_info().is_name("Attack"));
    EXPECT_FALSE(a->is_trigger_set("IsAttacking"));
    EXPECT_TRUE(a->is_trigger_set("Unused"));
    run_seconds(1.0);
    EXPECT_TRUE(a->current_state_info().is_name("Idle"));  // one attack only
    a->set_trigger("IsAttacking");
    a->reset_trigger("IsAttacking");
    run_seconds(0.1);
    EXPECT_TRUE(a->current_state_info().is_name("Idle"));
}

// The four-argument form takes target, damping time and elapsed time, so each call moves the value
// on by 0.1 s and no world step is needed. 200 calls make 20 s, ten damping times, enough to come
// within 0.01 of 4.
TEST_F(AnimatorTest, DampedFloatApproachesTheTargetWithoutOvershoot) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_float("speed");
    ctl->add_state("Idle", 1.0f, true);
    Animator* a = make(ctl);
    float last = 0.0f;
    for (int i = 0; i < 200; ++i) {
        a->set_float("speed", 4.0f, 2.0f, 0.1f);
        const float v = a->get_float("speed");
        ASSERT_GE(v, last);
        ASSERT_LE(v, 4.0f);
        if (i == 0) {
            EXPECT_LT(v, 1.0f);
        }
        if (i == 19) {
            EXPECT_GT(v, 1.0f);  // two seconds of damping get well on the way
        }
        last = v;
    }
    EXPECT_NEAR(last, 4.0f, 0.01f);
    a->set_float("speed", 1.0f);
    EXPECT_EQ(a->get_float("speed"), 1.0f);
}

TEST_F(AnimatorTest, DisabledAnimatorFreezes) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_bool("go");
    ctl->add_state("Door", 2.0f, false).clip->add_event(0.5f, "Creak");
    ctl->add_state("Open", 1.0f, false);
    ctl->add_transition("Door", "Open").when(ConditionMode::If, "go");
    Animator* a = make(ctl, {"Creak"});
    a->set_enabled(false);
    a->set_bool("go", true);
    run_seconds(1.0);
    EXPECT_TRUE(a->current_state_info().is_name("Door"));
    EXPECT_EQ(a->current_state_info().normalized_time, 0.0f);
    EXPECT_EQ(recorder->count("Creak"), 0);
    EXPECT_TRUE(a->get_bool("go"));

    // Parameters are still stored while disabled, so go has to be cleared first; left true, it
    // would open the door on the next step.
    a->set_bool("go", false);
    a->set_enabled(true);
    run_seconds(0.25);  // resumes where it stood, without catching up the frozen second
    EXPECT_NEAR(a->current_state_info().normalized_time, 0.125f, 0.01f);
    EXPECT_EQ(recorder->count("Creak"), 0);
    run_seconds(0.3);
    EXPECT_EQ(recorder->count("Creak"), 1);
}

TEST_F(AnimatorTest, MissingEventOperationWarnsOnceWithTheObjectAndTheRestRuns) {
    auto ctl = std::make_shared<AnimatorController>();
    // The half-second clip runs four laps, so both events come up four times: the misspelt name is
    // logged the first time, and the one after it still fires on each lap.
    ctl->add_state("Attack", 0.5f, true).clip->add_event(0.1f, "MeleeDamag").add_event(0.2f, "ThrowObjectEventActive");
    make(ctl, {"ThrowObjectEventActive"});
    run_seconds(2.0);
    EXPECT_EQ(cap.count("'MeleeDamag'"), 1);
    EXPECT_EQ(cap.count("'Zombie_01'"), 1);
    EXPECT_EQ(recorder->count("ThrowObjectEventActive"), 4);
}

// Two writes and a read of an unknown name share one warning. Writing an int to a float parameter
// changes nothing and is warned about once as well.
TEST_F(AnimatorTest, UnknownParametersWarnOnceAndReadAsDefaults) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_float("MoveAmount");
    ctl->add_state("Idle", 1.0f, true);
    Animator* a = make(ctl);
    a->set_bool("IsRunner", true);
    a->set_bool("IsRunner", true);
    EXPECT_FALSE(a->get_bool("IsRunner"));
    a->set_integer("MoveAmount", 1);  // wrong type
    EXPECT_EQ(a->get_float("MoveAmount"), 0.0f);
    EXPECT_EQ(cap.count("'IsRunner'"), 1);
    EXPECT_EQ(cap.count("'MoveAmount'"), 1);
}

TEST_F(AnimatorTest, InternedNamesResolvePerControllerAndWarnLikeNames) {
    static const engine::AnimatorParameterId kRun{"IsRunner"}, kMove{"MoveAmount"}, kGone{"NoSuchParameter"};
    // The same names at other indices in each controller: a kept index would hit the wrong value.
    auto first = std::make_shared<AnimatorController>();
    first->add_bool("IsRunner").add_float("MoveAmount");
    first->add_state("Idle", 1.0f, true);
    first->add_state("Run", 1.0f, true);
    first->add_transition("Idle", "Run").when(ConditionMode::If, "IsRunner");
    auto second = std::make_shared<AnimatorController>();
    // IsRunner moves from index 0 to 2 and MoveAmount from 1 to 0. With indices kept from the
    // first controller, setting kRun would hit MoveAmount and setting kMove would hit Pad.
    second->add_float("MoveAmount").add_int("Pad").add_bool("IsRunner");
    second->add_state("Idle", 1.0f, true);
    second->add_state("Walk", 1.0f, true);
    second->add_transition("Idle", "Walk").when(ConditionMode::Greater, "MoveAmount", 0.5f);

    Animator* a = make(first);
    a->set_float(kMove, 0.75f);
    EXPECT_FALSE(a->get_bool(kRun));
    w.step(1.0 / 60.0);
    EXPECT_TRUE(a->current_state_info().is_name("Idle"));
    a->set_bool(kRun, true);
    w.step(1.0 / 60.0);
    EXPECT_TRUE(a->current_state_info().is_name("Run"));
    EXPECT_EQ(a->get_float("MoveAmount"), 0.75f);

    a->set_controller(second);  // defaults again, names looked up anew
    EXPECT_FALSE(a->get_bool(kRun));
    a->set_bool(kRun, true);
    EXPECT_EQ(a->get_float("MoveAmount"), 0.0f);
    EXPECT_EQ(a->get_integer("Pad"), 0);
    // Reaching Walk needs MoveAmount above 0.5, which shows that the id wrote the right parameter.
    a->set_float(kMove, 0.75f);
    w.step(1.0 / 60.0);
    EXPECT_TRUE(a->current_state_info().is_name("Walk"));

    a->set_bool(kGone, true);
    a->set_trigger(kGone);
    EXPECT_FALSE(a->get_bool(kGone));
    a->set_float(kRun, 1.0f);  // wrong type
    EXPECT_TRUE(a->get_bool(kRun));
    EXPECT_EQ(cap.count("'NoSuchParameter'"), 1);
    EXPECT_EQ(cap.count("parameter of that type 'IsRunner'"), 1);
}

TEST_F(AnimatorTest, TransitionBlendsTrackPosesAndReportsBothStates) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_bool("LV1");
    ctl->add_state("Rest", 1.0f, true).clip->track().position_key(0, {0, 0, 0});
    auto& fly = ctl->add_state("Fly", 4.0f, false);
    // x stays at 10 in Fly and 0 in Rest, so during the blend x shows the weight alone: halfway
    // through the one-second blend it is near 5. z rises by 10 a second.
    fly.clip->track().position_key(0, {10, 0, 0}).position_key(4, {10, 0, 40});
    ctl->add_transition("Rest", "Fly").when(ConditionMode::If, "LV1").blend(1.0f);
    Animator* a = make(ctl);
    w.step(1.0 / 60.0);
    a->set_bool("LV1", true);
    w.step(1.0 / 60.0);
    EXPECT_TRUE(a->is_in_transition());
    run_seconds(0.5);
    EXPECT_TRUE(a->current_state_info().is_name("Rest"));
    EXPECT_TRUE(a->next_state_info().is_name("Fly"));
    EXPECT_NEAR(go->transform()->position().x, 5.0f, 0.3f);
    run_seconds(0.6);
    EXPECT_FALSE(a->is_in_transition());
    EXPECT_TRUE(a->current_state_info().is_name("Fly"));
    EXPECT_NEAR(go->transform()->position().x, 10.0f, 1e-4f);
    // Fly's clock has run since the blend began: 0.5 + 0.6 + 3.0 = 4.1 s, past its 4 s. Counted
    // from the blend's end it would stand near 3 s and z near 30.
    run_seconds(3.0);
    EXPECT_NEAR(go->transform()->position().z, 40.0f, 1e-3f);  // held at the end
}

TEST_F(AnimatorTest, PlayJumpsAndTheTimeScaleStopsTheClock) {
    auto ctl = std::make_shared<AnimatorController>();
    ctl->add_state("Idle", 1.0f, true);
    ctl->add_state("Hit", 2.0f, false);
    Animator* a = make(ctl);
    run_seconds(0.5);
    // play takes effect without a step, and its start is a share of the clip: 0.25 is 0.5 s into
    // Hit. The step after it adds (1/60) / 2 = 1/120.
    a->play("Hit", 0.25f);
    EXPECT_TRUE(a->current_state_info().is_name("Hit"));
    EXPECT_NEAR(a->current_state_info().normalized_time, 0.25f, 1e-5f);
    w.step(1.0 / 60.0);
    EXPECT_NEAR(a->current_state_info().normalized_time, 0.25f + 1.0f / 120.0f, 1e-4f);
    const float held = a->current_state_info().normalized_time;
    w.clock().set_time_scale(0.0f);
    run_seconds(1.0);
    EXPECT_EQ(a->current_state_info().normalized_time, held);
    w.clock().set_time_scale(1.0f);
    a->speed = 2.0f;
    // At double speed half a second covers one second of a two-second clip, which adds 0.5.
    run_seconds(0.5);
    EXPECT_NEAR(a->current_state_info().normalized_time, held + 0.5f, 0.01f);
}

// Out of view a crowd's bones move every fourth frame (far in view every second), while its
// states and events keep the game times of one posed every frame.
TEST_F(AnimatorTest, CulledAnimatorPosesLessOutOfViewAndKeepsItsEventsOnTime) {
    auto ctl = std::make_shared<AnimatorController>();
    auto& walk = ctl->add_state("Walk", 1.0f, true);
    // The bone climbs steadily through the lap, so a new pose gives a new y, and an unchanged y
    // means the frame was not posed.
    walk.clip->track("Bone").position_key(0, {0, 0, 0}).position_key(1, {0, 1, 0});
    walk.clip->add_event(0.5f, "Blow");
    struct Case {
        const char* name;
        // Bodies stand at positive z, so {0, 0, -1} puts them behind the view.
        engine::Vec3 forward;
        float distance;
        int posed;  // frames of 60 whose pose moved the bone
    };
    const Case cases[] = {
        {"behind the view", {0, 0, -1}, 20.0f, 15},
        {"in view", {0, 0, 1}, 20.0f, 60},
        {"far in view", {0, 0, 1}, 50.0f, 30},
        {"behind but near: its shadow", {0, 0, -1}, 4.0f, 30},
        {"within arm's reach", {0, 0, -1}, 1.0f, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::AnimationView view;
        view.forward = c.forward;
        view.half_angle = 0.8f;
        w.system<engine::AnimationSystem>().set_view(view);
        auto body = [&](engine::AnimatorCulling culling, float x) {
            GameObject* g = GameObject::create("Zombie");
            g->transform()->set_position({x, 0, c.distance});
            GameObject::create("Bone")->transform()->set_parent(g->transform(), false);
            auto* rec = g->add_component<animtest::Recorder>(std::vector<std::string>{"Blow"});
            Animator* a = g->add_component<Animator>();
            a->culling = culling;
            a->set_controller(ctl);
            return std::make_pair(g->transform()->find("Bone"), rec);
        };
        // The two bodies differ in culling and a small sideways offset; the AlwaysAnimate one is
        // the reference for poses and event times.
        auto [always_bone, always_rec] = body(engine::AnimatorCulling::AlwaysAnimate, -0.5f);
        auto [culled_bone, culled_rec] = body(engine::AnimatorCulling::ReduceWhenUnseen, 0.5f);
        w.step(1.0 / 60.0);
        int posed = 0;
        // 60 is a multiple of both 2 and 4, so the count is the same whichever frame the cycle
        // starts on: 60 / 4 = 15 and 60 / 2 = 30.
        for (int f = 0; f < 60; ++f) {
            const float before = culled_bone->local_position().y;
            w.step(1.0 / 60.0);
            const float now = culled_bone->local_position().y;
            if (now != before) {
                ++posed;
                EXPECT_EQ(now, always_bone->local_position().y) << "a pose is the full pose of its frame";
            }
        }
        EXPECT_EQ(posed, c.posed);
        ASSERT_EQ(culled_rec->calls.size(), always_rec->calls.size());
        EXPECT_EQ(culled_rec->count("Blow"), 1);
        for (std::size_t i = 0; i < culled_rec->calls.size(); ++i)
            EXPECT_EQ(culled_rec->calls[i].second, always_rec->calls[i].second);
    }
}

}  // namespace
