#pragma once
// BridgeCut_Scene_Script: the intro of mission 3, the bridge (camera flag "LV4").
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

class BridgeCut_Scene_Script : public engine::Behaviour {
  public:
    BridgeCut_Scene_Script();

    std::vector<engine::Ref<engine::GameObject>> GameOBJs;  // hidden during the intro
    std::vector<engine::Ref<engine::GameObject>> CutSOBJs;  // shown only during the intro
    engine::Ref<engine::Text> DialogeText;
    engine::Ref<engine::Button> SkipBTN;
    engine::Ref<engine::Animator> CameraAnim;
    engine::Ref<engine::GameObject> CutSceneCamera;  // carries this behaviour
    engine::Ref<engine::GameObject> CutSceneCanves;  // the line and Skip
    engine::ClipRef CutSceneSound;  // intro music
    engine::ClipRef GameBGSound;    // mission music, from the intro's end on

    void on_enable() override;

    void StartCutScene();
    /// The intro's end: Skip and the last dialogue routine call it.
    void StartGame();

    // Started by the camera path animation's events, each as its own timed sequence.
    engine::Coroutine LV4_Dialoge1();
    engine::Coroutine LV4_Dialoge2();
    engine::Coroutine LV4_Dialoge3();
    engine::Coroutine LV4_Dialoge4();
    engine::Coroutine LV4_Dialoge5();

  private:
    engine::Button* skip_wired_ = nullptr;
};
