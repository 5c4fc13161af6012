#pragma once
// MaskScript: draws its mesh after the transparent effects it masks (render queue 3002).

#include "engine/core/component.h"

class MaskScript : public engine::Behaviour {
  public:
    static constexpr int kMaskQueue = 3002;
    void start() override;
};
