/*
 * Steps a world by frame counts and checks that the timer counts up with game time and writes its
 * total to a label. SetUp starts each test at 5 and runs one frame before the test body. The text
 * is read through shown(), the number straight from TotalTime.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/mission/Timer_Script.h"

namespace {

struct TimerTest : ::testing::Test {
    engine::World world;
    Timer_Script* timer = nullptr;
    engine::GameObject* holder = nullptr;

    void SetUp() override {
        holder = engine::GameObject::create("Timer");
        timer = holder->add_component<Timer_Script>();
        timer->Timee = engine::GameObject::create("TimeText")->add_component<engine::Text>();
        timer->TotalTime = 5;
        world.run_frames(1);
    }
    const std::string& shown() const { return timer->Timee->text; }
};

TEST_F(TimerTest, CountsGameSecondsAndAddsTime) {
    EXPECT_EQ(shown(), "Time : 5");
    // With SetUp's frame this makes 56, just short of a second at 60 a second; the next 10 make 66
    // and bring the count.
    world.run_frames(55);
    EXPECT_EQ(shown(), "Time : 5");
    world.run_frames(10);
    EXPECT_EQ(shown(), "Time : 6");
    world.clock().set_time_scale(0.0f);
    world.run_frames(180);
    EXPECT_EQ(timer->TotalTime, 6);  // a stopped clock stops the count
    world.clock().set_time_scale(1.0f);
    timer->AddTime(10);
    EXPECT_EQ(shown(), "Time : 6+10");
    EXPECT_EQ(timer->TotalTime, 16);
    world.run_frames(65);
    EXPECT_EQ(shown(), "Time : 17");
}

TEST_F(TimerTest, KeepsCountingAfterItsObjectWasHiddenMidWait) {
    world.run_frames(30);
    holder->set_active(false);  // e.g. the heads-up display hidden by the pause menu
    world.run_frames(5);
    holder->set_active(true);
    world.run_frames(130);
    // A count that ended when the object was hidden would still stand at 5.
    EXPECT_GE(timer->TotalTime, 6);
    EXPECT_EQ(shown(), "Time : " + std::to_string(timer->TotalTime));
}

}  // namespace
