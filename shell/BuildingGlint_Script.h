#pragma once
// BuildingGlint_Script: a building of the menu map glints when something touches it:
// contact with a collider tagged "BuildingGlint" fires that object's "BuildingHit".

#include "engine/core/component.h"

class BuildingGlint_Script : public engine::Behaviour {
  public:
    void on_collision_enter(const engine::Collision& c) override;
};
