#pragma once
// Tutorial_CutScene_script: the intro of mission 0, the tutorial (camera flag "LV1").
// The start, the end and Skip are LevelIntro's; this class adds the dialogue routines.

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/cutscenes/level_intro.h"

class Tutorial_CutScene_script : public intro::LevelIntro {
  public:
    Tutorial_CutScene_script();

    engine::Ref<engine::GameObject> Zombie1;  // each carries CutSceneZombiePos
    engine::Ref<engine::GameObject> Zombie2;
    engine::Ref<engine::GameObject> Zombie3;

    void on_enable() override;

    // Started by the camera path animation's events, each as its own timed sequence.
    engine::Coroutine LV1_Dialoge1();
    engine::Coroutine LV1_Dialoge2();
    engine::Coroutine LV1_Dialoge3();
};
