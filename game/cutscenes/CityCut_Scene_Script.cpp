/*
 * Runs the city intro's eight lines through five coroutines that write to the same DialogeText.
 * The names registered with expose() start them, so the gaps between routines depend on when the
 * events fire, while the waits inside set how long a line stays. Each routine switches the text on
 * first and off at its end, which keeps the screen clear between them as long as they do not
 * overlap.
 */
#include "game/cutscenes/CityCut_Scene_Script.h"

#include "game/cutscenes/level_intro.h"
#include "game/common/strings.h"

namespace {
constexpr const char* kFlag = "LV3";
constexpr const char* kWho = "CityCut_Scene_Script";
}  // namespace

CityCut_Scene_Script::CityCut_Scene_Script() : LevelIntro(kFlag, kWho) {
    // The camera path animation places these on its time line.
    expose("LV3_Dialoge1", [this] { start_coroutine(LV3_Dialoge1()); });
    expose("LV3_Dialoge2", [this] { start_coroutine(LV3_Dialoge2()); });
    expose("LV3_Dialoge3", [this] { start_coroutine(LV3_Dialoge3()); });
    expose("LV3_Dialoge4", [this] { start_coroutine(LV3_Dialoge4()); });
    expose("LV3_Dialoge5", [this] { start_coroutine(LV3_Dialoge5()); });
}

engine::Coroutine CityCut_Scene_Script::LV3_Dialoge1() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.city.1"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
    // A pause with no text: the second line appears 3.5 seconds after the routine starts.
    co_await engine::seconds(1.5f);
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.city.2"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
}

engine::Coroutine CityCut_Scene_Script::LV3_Dialoge2() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.city.3"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
}

engine::Coroutine CityCut_Scene_Script::LV3_Dialoge3() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.city.4"));
    co_await engine::seconds(1.5f);
    // Hiding the text does not reset its colour, so red outlasts this routine.
    intro::colour(DialogeText, intro::kRed);
    intro::say(DialogeText, game::tr("intro.city.5"));
    co_await engine::seconds(1.5f);
    intro::show(DialogeText, false);
}

engine::Coroutine CityCut_Scene_Script::LV3_Dialoge4() {
    intro::show(DialogeText, true);
    // Needed because the third routine leaves the text red.
    intro::colour(DialogeText, intro::kWhite);
    intro::say(DialogeText, game::tr("intro.city.6"));
    co_await engine::seconds(1.5f);
    intro::show(DialogeText, false);
}

engine::Coroutine CityCut_Scene_Script::LV3_Dialoge5() {
    intro::show(DialogeText, true);
    intro::colour(DialogeText, intro::kWhite);
    intro::say(DialogeText, game::tr("intro.city.7"));
    co_await engine::seconds(2.0f);
    intro::say(DialogeText, game::tr("intro.city.8"));
    co_await engine::seconds(1.0f);
    intro::show(DialogeText, false);
    // Comes after both lines have had their time, 3 seconds into the routine.
    StartGame();
}
