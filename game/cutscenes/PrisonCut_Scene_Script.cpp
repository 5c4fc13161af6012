/*
 * Plays the prison intro's dialogue as four timed coroutines, each begun by a named event of the
 * camera animation. They all write into the one DialogeText, so the events must leave each routine
 * time to finish: a late hide would blank the line of the routine after it. The fourth ends the
 * intro through StartGame.
 */
#include "game/cutscenes/PrisonCut_Scene_Script.h"

#include "game/cutscenes/level_intro.h"
#include "game/common/strings.h"

namespace {
// LevelIntro stores both names as string_view, so they need storage that outlives the component;
// string literals have it.
constexpr const char* kFlag = "LV2";
constexpr const char* kWho = "PrisonCut_Scene_Script";
}  // namespace

PrisonCut_Scene_Script::PrisonCut_Scene_Script() : LevelIntro(kFlag, kWho) {
    // The camera path animation places these on its time line.
    expose("LV2_Dialoge1", [this] { start_coroutine(LV2_Dialoge1()); });
    expose("LV2_Dialoge2", [this] { start_coroutine(LV2_Dialoge2()); });
    expose("LV2_Dialoge3", [this] { start_coroutine(LV2_Dialoge3()); });
    expose("LV2_Dialoge4", [this] { start_coroutine(LV2_Dialoge4()); });
}

engine::Coroutine PrisonCut_Scene_Script::LV2_Dialoge1() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.prison.1"));
    co_await engine::seconds(3.0f);
    intro::say(DialogeText, game::tr("intro.prison.2"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
}

engine::Coroutine PrisonCut_Scene_Script::LV2_Dialoge2() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.prison.3"));
    co_await engine::seconds(2.0f);
    intro::say(DialogeText, game::tr("intro.prison.4"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
}

engine::Coroutine PrisonCut_Scene_Script::LV2_Dialoge3() {
    intro::show(DialogeText, true);
    // The colour belongs to the text object, not to these words, so the red stays until
    // LV2_Dialoge4 sets white again.
    intro::colour(DialogeText, intro::kRed);
    intro::say(DialogeText, game::tr("intro.prison.5"));
    co_await engine::seconds(1.0f);
    intro::show(DialogeText, false);
}

engine::Coroutine PrisonCut_Scene_Script::LV2_Dialoge4() {
    intro::show(DialogeText, true);
    intro::colour(DialogeText, intro::kWhite);
    intro::say(DialogeText, game::tr("intro.prison.6"));
    co_await engine::seconds(1.0f);
    intro::say(DialogeText, game::tr("intro.prison.7"));
    co_await engine::seconds(1.0f);
    intro::show(DialogeText, false);
    StartGame();
}
