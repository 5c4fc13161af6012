#pragma once
// UIManager: a menu panel that starts hidden and is shown and hidden by buttons.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class UIManager : public engine::Behaviour {
  public:
    UIManager();
    engine::Ref<engine::GameObject> panelMenu;

    void awake() override;
    void ShowMenu();
    void HideMenu();
};
