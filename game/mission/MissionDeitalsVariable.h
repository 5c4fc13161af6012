#pragma once
// MissionDeitalsVariable: how one mission plays (player start, turn limits, zombie counts
// and health, spawn timing and boxes, boss fight). Held by its Mission_manager.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

struct MissionDeitalsVariable {
    std::string MissionName = "! No Mission !";
    std::int32_t MissionNumber = -1;
    bool BossFight = false;
    engine::Ref<engine::Transform> PlayerPos;  // start position and rotation
    std::int32_t MaxTwist = 75;                // degrees
    std::int32_t MinTwist = -75;               // degrees
    std::vector<engine::Vec3> TwistPoints;
    bool TwistBtn = true;
    bool GunChangeBtn = true;  // nothing reads it
    engine::Ref<engine::GameObject> CutScene;
    std::int32_t NumberOfHomelessZombies = 0;
    std::int32_t HomelessZombieHealth = 0;
    std::int32_t NumberOfMechZombies = 0;
    std::int32_t MechZombieHealth = 0;
    std::int32_t NumberOfDogs = 0;
    std::int32_t DogHealth = 0;
    std::int32_t NumberOfBats = 0;
    std::int32_t BatHealth = 0;
    std::int32_t NumberOfVenoms = 0;
    std::int32_t VenomHealth = 0;
    std::int32_t OffsetZombies = 0;
    float StartSpwaneDelay = 0.0f;  // seconds
    float ZombieSpawnDely = 0.0f;   // seconds
    std::vector<engine::Ref<engine::GameObject>> ZombieBoxs;
};
