#pragma once
// RunIN_CutScene_ForAll_Script: the short camera run-in that opens missions 5 to 9.
// Sits switched off on the cut-scene camera; the mission bootstrap writes the run-in's
// animator flag into RunInLevel and switches it on. The cut-scene work adds the run-in.

#include <string>

#include "engine/core/component.h"

class RunIN_CutScene_ForAll_Script : public engine::Behaviour {
  public:
    /// Animator flag of this run-in ("RLV1" .. "RLV5").
    std::string RunInLevel = "No String";
};
