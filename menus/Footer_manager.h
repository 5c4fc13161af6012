#pragma once
// Footer_manager: the bar shown under the settings screen. It has nothing to wire.

#include "menus/Canves_variables.h"

class Footer_manager : public Canves_variables {
  public:
    void Initialize() override {}
};
