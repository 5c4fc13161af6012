#pragma once
// Tutorial_CutScene_script: the intro of mission 0, the tutorial (camera flag "LV1").
// Sits switched off on the cut-scene camera; the mission bootstrap switches it on, which
// starts the intro. The camera path animation starts each dialogue routine by name as an
// event; the last routine (or Skip) ends the intro and hands the game to the player.

#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class Tutorial_CutScene_script : public engine::Behaviour {
  public:
    Tutorial_CutScene_script();

    std::vector<engine::Ref<engine::GameObject>> GameOBJs;  // hidden during the intro
    std::vector<engine::Ref<engine::GameObject>> CutSOBJs;  // shown only during the intro
    engine::Ref<engine::Text> DialogeText;
    engine::Ref<engine::Button> SkipBTN;
    engine::Ref<engine::Animator> CameraAnim;
    engine::Ref<engine::GameObject> CutSceneCamera;  // carries this behaviour
    engine::Ref<engine::GameObject> CutSceneCanves;  // the line and Skip
    engine::Ref<engine::GameObject> Zombie1;  // each carries CutSceneZombiePos
    engine::Ref<engine::GameObject> Zombie2;
    engine::Ref<engine::GameObject> Zombie3;
    engine::ClipRef CutSceneSound;  // intro music
    engine::ClipRef GameBGSound;    // mission music, from the intro's end on

    void on_enable() override;

    void StartCutScene();
    /// The intro's end: Skip and the last dialogue routine call it.
    void StartGame();

    // Started by the camera path animation's events, each as its own timed sequence.
    engine::Coroutine LV1_Dialoge1();
    engine::Coroutine LV1_Dialoge2();
    engine::Coroutine LV1_Dialoge3();

  private:
    engine::Button* skip_wired_ = nullptr;
};
