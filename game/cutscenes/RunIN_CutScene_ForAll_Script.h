#pragma once
// RunIN_CutScene_ForAll_Script: the short camera run-in that opens missions 5 to 9.
// Sits switched off on the cut-scene camera; the mission bootstrap writes the run-in's
// animator flag into RunInLevel and switches it on. The flag picks the camera flight; the
// flight ends with an animation event calling StartGame_RunIn (or the player taps Skip).

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class RunIN_CutScene_ForAll_Script : public engine::Behaviour {
  public:
    RunIN_CutScene_ForAll_Script();

    std::vector<engine::Ref<engine::GameObject>> GameOBJs;  // hidden during the run-in
    std::vector<engine::Ref<engine::GameObject>> CutSOBJs;  // shown during the run-in
    engine::Ref<engine::Text> DialogeText;                  // no run-in writes to it
    engine::Ref<engine::Button> SkipBTN;
    engine::Ref<engine::Animator> CameraAnim;
    engine::Ref<engine::GameObject> CutSceneCamera;
    engine::Ref<engine::GameObject> CutSceneCanves;
    /// Animator flag of this run-in ("RLV1" .. "RLV5").
    std::string RunInLevel = "No String";
    engine::ClipRef CutSceneSound;
    /// Mission music; the last track is never picked (see StartGame_RunIn).
    std::vector<engine::ClipRef> GameBGSound;

    void on_enable() override;

    void StartCutScene();
    /// The run-in's end: gameplay objects back, flag cleared, camera and canvas hidden,
    /// this behaviour off, mission music on.
    void StartGame_RunIn();

  private:
    void PlayTheme(const engine::ClipRef& clip);
    /// The Skip listener, added once however often the behaviour is switched on.
    int skip_listener_ = 0;
    engine::Button* skip_wired_ = nullptr;
};
