#pragma once
// Mission_Selection_manager: shows the rewards of the current mission ("Mission_ID_") and
// starts it by loading its scene as the only scene. The player never picks another.

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "menus/Canves_variables.h"

class Mission_Selection_manager : public Canves_variables {
  public:
    engine::Ref<engine::Button> SelectBTN;
    engine::Ref<engine::Text> RewardCashTEXT;
    engine::Ref<engine::Text> RewardGoldTEXT;
    engine::Ref<engine::GameObject> LoadingScreen;

    void Initialize() override;
    /// Starts the current mission.
    void SwitchScene();
};
