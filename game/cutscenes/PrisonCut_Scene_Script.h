#pragma once
// PrisonCut_Scene_Script: the intro of mission 1, the prison (camera flag "LV2").
// The start, the end and Skip are LevelIntro's; this class adds the dialogue routines.

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/cutscenes/level_intro.h"

class PrisonCut_Scene_Script : public intro::LevelIntro {
  public:
    PrisonCut_Scene_Script();

    // Started by the camera path animation's events, each as its own timed sequence.
    engine::Coroutine LV2_Dialoge1();
    engine::Coroutine LV2_Dialoge2();
    engine::Coroutine LV2_Dialoge3();
    engine::Coroutine LV2_Dialoge4();
};
