#include "game/mission/Timer_Script.h"

#include "engine/core/log.h"
#include "game/common/strings.h"

void Timer_Script::start() {
    if (Timee) Timee->text = game::strings::format("hud.time", {{"n", std::to_string(TotalTime)}});
}

void Timer_Script::update() {
    // Hiding the object stops a wait half-way and leaves TimeCheck set; without this the
    // count would stay frozen after the object is shown again.
    if (TimeCheck && (!tick_.running() || tick_.state()->stop_requested)) TimeCheck = false;
    if (!TimeCheck) tick_ = start_coroutine(Tick());
}

engine::Coroutine Timer_Script::Tick() {
    TimeCheck = true;
    co_await engine::seconds(1.0f);
    TotalTime += 1;
    if (Timee) Timee->text = game::strings::format("hud.time", {{"n", std::to_string(TotalTime)}});
    TimeCheck = false;
}

void Timer_Script::AddTime(int TimeX) {
    if (Timee) Timee->text = game::strings::format("hud.time_added", {{"n", std::to_string(TotalTime)}, {"added", std::to_string(TimeX)}});
    TotalTime += TimeX;
}
