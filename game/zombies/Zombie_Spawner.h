#pragma once
// Zombie_Spawner: releases a mission's zombies in waves at the scene's spawn boxes.
// The mission start copies the mission's counts, health, boxes and delays in before the
// spawner's object is first activated; the score calls StartNextWave when a wave is cleared.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

class Zombie_Spawner : public engine::Behaviour {
public:
    bool IsBossFight = false;
    engine::Prefab HomelessZombies;
    int HomelessZombiesHealth = 0;
    int NumberOfHomelessZombies = 0;
    engine::Prefab MechZombies;
    int MechZombiesHealth = 0;
    int NumberOfMechZombies = 0;
    engine::Prefab VenomZombies;  // not created here; the venom zombie is placed by the scene
    int VenomZombiesHealth = 0;
    int NumberOfVenomZombies = 0;
    engine::Prefab DogZombies;  // may be absent
    int DogZombiesHealth = 0;
    int NumberOfDogZombies = 0;
    engine::Prefab BatZombies;  // may be absent
    int BatZombiesHealth = 0;
    int NumberOfBatZombies = 0;
    std::vector<engine::Ref<engine::GameObject>> ZombieBOXs;
    int TotalEnemyPerWave = 0;
    int TotalEnemyLimit = 0;
    int EnemyAdding = 0;
    float EnemySpwaneDelay = 0.0f;    // seconds between two spawns
    float ReseterSpwaneDelay = 0.0f;  // extra seconds before the first spawn of every wave
    float StartSpwaneDelay = 0.0f;    // seconds before the very first wave
    int OffsetZombies = 0;            // head start of the first wave
    int Zomb_Box = 0;
    bool ZombieChange = false;  // true: homeless next, false: mech next
    int Enemycounter = 0;
    int ZombieDogCounter = 0;
    int ZombieBatCounter = 0;

    void awake() override;

    void StartNextWave();
    void ResetCounter();
    void SetTotalEnemy(int TotalEnemyVal);
    int GetTotalEnemy() const { return TotalEnemyPerWave; }
    int GetTotalEnemyLimit() const { return TotalEnemyLimit; }

private:
    engine::Coroutine Deployment();
    /// Creates one zombie at the box in Zomb_Box with the given health.
    engine::GameObject* Spawn(const engine::Prefab& kind, int health);
    bool NextIsDog() const;
    bool NextIsBat() const;
    /// Draws boxes until one is on the ground. False when the scene has none at all.
    bool DrawGroundBox();
    bool HasGroundBox() const;
};
