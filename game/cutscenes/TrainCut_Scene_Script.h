#pragma once
// TrainCut_Scene_Script: the intro of mission 4, the train (camera flag "LV5").
// The start, the end and Skip are LevelIntro's; this class adds the dialogue routines.

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/cutscenes/level_intro.h"

class TrainCut_Scene_Script : public intro::LevelIntro {
  public:
    TrainCut_Scene_Script();

    // Started by the camera path animation's events, each as its own timed sequence.
    engine::Coroutine LV5_Dialoge1();
    engine::Coroutine LV5_Dialoge2();
    engine::Coroutine LV5_Dialoge3();
    engine::Coroutine LV5_Dialoge4();
    engine::Coroutine LV5_Dialoge5();
};
