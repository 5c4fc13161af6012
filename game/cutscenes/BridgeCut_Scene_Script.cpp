/*
 * Plays the bridge intro's lines as five coroutines that share one text object, DialogeText. The
 * constructor registers each under a name with expose(), and firing that name starts a coroutine
 * that times its own lines. Nothing here queues them, so a routine inherits the visibility and
 * colour the previous one left, and the events must be spaced to keep two from writing at once.
 */
#include "game/cutscenes/BridgeCut_Scene_Script.h"

#include "game/cutscenes/level_intro.h"
#include "game/common/strings.h"

namespace {
constexpr const char* kFlag = "LV4";
constexpr const char* kWho = "BridgeCut_Scene_Script";
}  // namespace

BridgeCut_Scene_Script::BridgeCut_Scene_Script() : LevelIntro(kFlag, kWho) {
    // The camera path animation places these on its time line.
    expose("LV4_Dialoge1", [this] { start_coroutine(LV4_Dialoge1()); });
    expose("LV4_Dialoge2", [this] { start_coroutine(LV4_Dialoge2()); });
    expose("LV4_Dialoge3", [this] { start_coroutine(LV4_Dialoge3()); });
    expose("LV4_Dialoge4", [this] { start_coroutine(LV4_Dialoge4()); });
    expose("LV4_Dialoge5", [this] { start_coroutine(LV4_Dialoge5()); });
}

engine::Coroutine BridgeCut_Scene_Script::LV4_Dialoge1() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.bridge.1"));
    co_await engine::seconds(3.0f);
    intro::show(DialogeText, false);
}

engine::Coroutine BridgeCut_Scene_Script::LV4_Dialoge2() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.bridge.2"));
    co_await engine::seconds(4.0f);
    intro::say(DialogeText, game::tr("intro.bridge.3"));
    // The line stays on screen when this routine ends; the next one replaces its text.
    co_await engine::seconds(2.5f);
}

engine::Coroutine BridgeCut_Scene_Script::LV4_Dialoge3() {
    intro::show(DialogeText, true);
    // The colour belongs to the text object, not to the line, so white has to be restored before
    // the next line.
    intro::colour(DialogeText, intro::kGrey);
    intro::say(DialogeText, game::tr("intro.bridge.4"));
    co_await engine::seconds(2.5f);
    intro::colour(DialogeText, intro::kWhite);
    intro::say(DialogeText, game::tr("intro.bridge.5"));
    co_await engine::seconds(2.0f);
}

engine::Coroutine BridgeCut_Scene_Script::LV4_Dialoge4() {
    intro::show(DialogeText, true);
    intro::colour(DialogeText, intro::kRed);
    intro::say(DialogeText, game::tr("intro.bridge.6"));
    co_await engine::seconds(1.5f);
    // Recolours the line still being shown, which then stays up until the fifth routine replaces
    // it.
    intro::colour(DialogeText, intro::kWhite);
}

engine::Coroutine BridgeCut_Scene_Script::LV4_Dialoge5() {
    intro::show(DialogeText, true);
    intro::colour(DialogeText, intro::kWhite);
    intro::say(DialogeText, game::tr("intro.bridge.7"));
    co_await engine::seconds(2.5f);
    intro::say(DialogeText, game::tr("intro.bridge.8"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
    // Reached 4.5 seconds after this routine starts, with the text already hidden.
    StartGame();
}
