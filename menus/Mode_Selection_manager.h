#pragma once
// Mode_Selection_manager: a single button on to mission selection. No menu button opens
// this screen; it is kept for scenes that do.

#include "engine/ui/button.h"
#include "menus/Canves_variables.h"

class Mode_Selection_manager : public Canves_variables {
  public:
    engine::Ref<engine::Button> SelectBTN;

    void Initialize() override;
};
