/*
 * Runs the train intro's dialogue as five coroutines started by events on the camera animation.
 * The first four leave their line on screen when they finish, so it stays up until the next
 * routine replaces it; the fifth hides it and hands over to the game. Colour carries over between
 * routines in the same way, so each change to grey or red is followed by a return to white.
 */
#include "game/cutscenes/TrainCut_Scene_Script.h"

#include "game/cutscenes/level_intro.h"
#include "game/common/strings.h"

namespace {
constexpr const char* kFlag = "LV5";
constexpr const char* kWho = "TrainCut_Scene_Script";
}  // namespace

TrainCut_Scene_Script::TrainCut_Scene_Script() : LevelIntro(kFlag, kWho) {
    // The camera path animation places these on its time line.
    expose("LV5_Dialoge1", [this] { start_coroutine(LV5_Dialoge1()); });
    expose("LV5_Dialoge2", [this] { start_coroutine(LV5_Dialoge2()); });
    expose("LV5_Dialoge3", [this] { start_coroutine(LV5_Dialoge3()); });
    expose("LV5_Dialoge4", [this] { start_coroutine(LV5_Dialoge4()); });
    expose("LV5_Dialoge5", [this] { start_coroutine(LV5_Dialoge5()); });
}

engine::Coroutine TrainCut_Scene_Script::LV5_Dialoge1() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.train.1"));
    co_await engine::seconds(2.0f);
}

engine::Coroutine TrainCut_Scene_Script::LV5_Dialoge2() {
    intro::show(DialogeText, true);
    intro::colour(DialogeText, intro::kGrey);
    intro::say(DialogeText, game::tr("intro.train.2"));
    co_await engine::seconds(2.5f);
    intro::colour(DialogeText, intro::kWhite);
    intro::say(DialogeText, game::tr("intro.train.3"));
    co_await engine::seconds(2.0f);
}

engine::Coroutine TrainCut_Scene_Script::LV5_Dialoge3() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.train.4"));
    co_await engine::seconds(2.0f);
    // One second without a line separates the two sentences, so this routine lasts 2 + 1 + 2 = 5
    // seconds.
    intro::show(DialogeText, false);
    co_await engine::seconds(1.0f);
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.train.5"));
    co_await engine::seconds(2.0f);
}

engine::Coroutine TrainCut_Scene_Script::LV5_Dialoge4() {
    intro::show(DialogeText, true);
    intro::colour(DialogeText, intro::kRed);
    intro::say(DialogeText, game::tr("intro.train.6"));
    co_await engine::seconds(1.5f);
    intro::colour(DialogeText, intro::kWhite);
    intro::say(DialogeText, game::tr("intro.train.7"));
    co_await engine::seconds(2.0f);
}

engine::Coroutine TrainCut_Scene_Script::LV5_Dialoge5() {
    intro::show(DialogeText, true);
    intro::colour(DialogeText, intro::kWhite);
    intro::say(DialogeText, game::tr("intro.train.8"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
    // Kept last: it hides the camera object that carries this behaviour, and that stops the
    // dialogue coroutines, this one included.
    StartGame();
}
