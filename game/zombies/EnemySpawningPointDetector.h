/*
 * Hands out its list by reference, not as a copy; start fills it, so an earlier caller finds
 * nothing gathered yet and objects that appear later are not added.
 */
#pragma once
// EnemySpawningPointDetector: collects, once, the objects on layer 26 around it.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class EnemySpawningPointDetector : public engine::Behaviour {
public:
    float radius = 50.0f;
    std::vector<engine::Ref<engine::GameObject>> surroundingEnemies;

    void start() override;
    const std::vector<engine::Ref<engine::GameObject>>& GetEnemiesSpawningPoints() const { return surroundingEnemies; }
};
