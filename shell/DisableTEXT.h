#pragma once
// DisableTEXT: removes its own object a set time after it starts (floating texts), or
// when asked with a delay of its own.

#include "engine/core/component.h"

class DisableTEXT : public engine::Behaviour {
  public:
    DisableTEXT();
    float DestoryTime = 0.0f;  // seconds of game time

    void start() override;
    void DDestroy(float ValX);
};
