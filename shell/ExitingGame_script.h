#pragma once
// ExitingGame_script: the menus' exit dialog. Yes quits; No closes the dialog and leaves
// the screen history as it was.

#include "engine/core/component.h"
#include "engine/ui/button.h"

class ExitingGame_script : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> YesBTN;
    engine::Ref<engine::Button> NoBTN;

    void awake() override;
    void QuitingGame();
};
