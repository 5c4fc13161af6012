#pragma once
// DisableObjOnDisableScript: once its object has been hidden (itself or through a parent)
// it stays hidden when the parent is shown again.

#include "engine/core/component.h"

class DisableObjOnDisableScript : public engine::Behaviour {
  public:
    void on_disable() override;
};
