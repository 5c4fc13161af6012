/*
 * Times the tutorial intro's lines against the camera animation and, inside the first routine,
 * sets three zombies moving. Each routine shows DialogeText, waits while its words can be read and
 * hides it again. LV1_Dialoge3 then ends the intro, unless a tap on Skip has ended it sooner.
 */
#include "game/cutscenes/Tutorial_CutScene_script.h"

#include "engine/core/log.h"
#include "game/cutscenes/CutSceneZombiePos.h"
#include "game/cutscenes/level_intro.h"
#include "game/common/strings.h"

namespace {
constexpr const char* kFlag = "LV1";
constexpr const char* kWho = "Tutorial_CutScene_script";
}  // namespace

Tutorial_CutScene_script::Tutorial_CutScene_script() : LevelIntro(kFlag, kWho) {
    // The camera path animation places these on its time line.
    expose("LV1_Dialoge1", [this] { start_coroutine(LV1_Dialoge1()); });
    expose("LV1_Dialoge2", [this] { start_coroutine(LV1_Dialoge2()); });
    expose("LV1_Dialoge3", [this] { start_coroutine(LV1_Dialoge3()); });
}

void Tutorial_CutScene_script::on_enable() {
    engine::log::info("CutScene Start1");
    // The base call must stay: it starts the cut-scene and wires Skip.
    LevelIntro::on_enable();
}

engine::Coroutine Tutorial_CutScene_script::LV1_Dialoge1() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.tutorial.1"));
    co_await engine::seconds(3.0f);
    // The zombies start 3 seconds into the routine, just before the second line appears. An unset
    // zombie, or one without the component, costs a warning and the others still move.
    for (const auto& z : {Zombie1, Zombie2, Zombie3}) {
        CutSceneZombiePos* slide = z ? z->get_component<CutSceneZombiePos>() : nullptr;
        if (slide)
            slide->StartMoveZomb();
        else
            engine::log::warning("Tutorial_CutScene_script: a cut-scene zombie has no CutSceneZombiePos");
    }
    intro::say(DialogeText, game::tr("intro.tutorial.2"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
}

engine::Coroutine Tutorial_CutScene_script::LV1_Dialoge2() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.tutorial.3"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
}

engine::Coroutine Tutorial_CutScene_script::LV1_Dialoge3() {
    intro::show(DialogeText, true);
    intro::say(DialogeText, game::tr("intro.tutorial.4"));
    co_await engine::seconds(1.7f);
    intro::say(DialogeText, game::tr("intro.tutorial.5"));
    co_await engine::seconds(1.5f);
    intro::say(DialogeText, game::tr("intro.tutorial.6"));
    co_await engine::seconds(2.0f);
    intro::show(DialogeText, false);
    // Reached 1.7 + 1.5 + 2.0 = 5.2 seconds after the routine began. StartGame does nothing once
    // the intro is over, so the mission music is not started twice.
    StartGame();
}
