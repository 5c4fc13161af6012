/*
 * Runs one sphere query, masked to a single layer, and stores the owner of each collider found, so
 * an object with two colliders is listed twice.
 */
#include "game/zombies/EnemySpawningPointDetector.h"

#include "engine/physics/physics.h"
#include "game/common/layers_and_tags.h"

void EnemySpawningPointDetector::start() {
    surroundingEnemies.clear();
    std::vector<engine::Collider*> hits;
    engine::Physics::overlap_sphere(transform()->position(), radius, hits, 1u << game::layers::kSpawnDetected);
    for (engine::Collider* c : hits) surroundingEnemies.emplace_back(c->game_object());
}
