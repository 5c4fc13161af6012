#pragma once
// The weapons' models (made by tools/gungen into models/guns/gun_<slot>.glb) as the hero
// holds them and the menus show them: one copy per paint, the painted parts wearing it.

#include <string>
#include <vector>

#include "engine/assets/model.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/render/material.h"

namespace content {

/// The model of a weapon slot, read once; null (with one logged error) when it is missing
/// or broken, and the caller keeps its plain shapes.
engine::ModelRef gun_model(int slot);

struct GunCopy {
    engine::GameObject* root = nullptr;                 // the instantiated model
    std::vector<engine::GameObject*> painted;           // objects whose renderer wears the paint
    engine::MaterialRef paint;                          // this copy's own paint material
};

/// A copy of `m` below `parent` on `layer`, its painted parts in paint `k` of the model
/// (the file's "<slot>_paint<k>", else paint 0 tinted `colour`). The hero's arms and hands
/// ("Arms", "Hands") show only `with_arms`.
GunCopy instantiate_gun(const engine::Model& m, int slot, int k, engine::Vec3 colour, engine::Transform* parent, int layer,
                        bool with_arms = false);

/// Node names of the moving parts a copy may have.
inline const char* const kGunMovingParts[] = {"Slide", "Magazine", "Bolt", "Pump", "Cylinder", "Arrow"};

}  // namespace content
