#pragma once
// Minimap_Script: keeps the minimap camera 338 units above the player, looking straight
// down and turned with the player's heading.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

class Minimap_Script : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> PlayerPosition;

    static constexpr float kHeight = 338.0f;

    void late_update() override;
};
