#pragma once
// RunIN_CutScene_ForAll_Script: the short camera run-in that opens missions 5 to 9.
// Sits switched off on the cut-scene camera; the mission bootstrap writes the run-in's
// animator flag into RunInLevel and switches it on. The flag picks the camera flight; the
// flight ends with an animation event calling StartGame_RunIn (or the player taps Skip).

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/cutscenes/level_intro.h"

class RunIN_CutScene_ForAll_Script : public intro::CutScene {
  public:
    RunIN_CutScene_ForAll_Script();

    /// Animator flag of this run-in ("RLV1" .. "RLV5").
    std::string RunInLevel = "No String";
    /// Mission music; the last track is never picked (see StartGame_RunIn).
    std::vector<engine::ClipRef> GameBGSound;

    void on_enable() override;

    void StartCutScene();
    /// The run-in's end: gameplay objects back, flag cleared, camera and canvas hidden,
    /// this behaviour off, mission music on.
    void StartGame_RunIn();
};
