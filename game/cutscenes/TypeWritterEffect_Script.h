#pragma once
// TypeWritterEffect_Script: types a line out letter by letter into a text, each time its
// object becomes active. Off the splash it types the current mission's name or briefing.

#include <string>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

class TypeWritterEffect_Script : public engine::Behaviour {
  public:
    std::string TextToBeShown;
    engine::Ref<engine::Text> MainText;
    float Timedelay = 0.1f;  // seconds of game time between two letters
    bool IsMissionName = false;
    bool IsSplash = false;  // keep the designer's TextToBeShown

    void on_enable() override;
    void on_disable() override;

    engine::Coroutine PlayText();
    /// Typing is under way (the wait after the last letter included).
    bool typing() const { return typing_.running(); }

  private:
    void TakeMissionText();
    engine::CoroutineHandle typing_;
};
