#pragma once
// Timer_Script: the mission's elapsed-time display, "Time : " and a count that rises by
// one every second of game time.

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

class Timer_Script : public engine::Behaviour {
public:
    engine::Ref<engine::Text> Timee;
    int TotalTime = 0;  // seconds
    bool TimeCheck = false;  // a one-second wait is running

    void start() override;
    void update() override;
    void AddTime(int TimeX);

private:
    engine::Coroutine Tick();
    engine::CoroutineHandle tick_;
};
