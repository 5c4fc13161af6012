/*
 * Copies one mission's set-up record into the objects that play it: the player's position, the
 * look limits and the spawner's counts, health and timing. Health is scaled by the difficulty on
 * the way, the counts are not. A boss is then scheduled if the fight calls for one, and the
 * cutscene is switched on last.
 */
#include "game/mission/Mission_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/common/balance_table.h"

Mission_manager::Mission_manager() {
    expose("SetBossActive", [this] { SetBossActive(); });
}

void Mission_manager::StartingLevel() {
    const MissionDeitalsVariable& d = MissionData;

    // PlayerObj is the player's object and PlayerOBJ, below, the look controller; the names differ
    // only in case.
    if (PlayerObj && d.PlayerPos) {
        engine::Transform* t = PlayerObj->transform();
        t->set_position(d.PlayerPos->position());
        t->set_rotation(d.PlayerPos->rotation());
    } else {
        engine::log::error(engine::str("Mission_manager (", name(), "): no player or start position"));
    }

    if (PlayerOBJ) {
        PlayerOBJ->minimumX = static_cast<float>(d.MinTwist);
        PlayerOBJ->maximumX = static_cast<float>(d.MaxTwist);
    }

    if (Zombie_Spawner* s = ZombieSpawner.get()) {
        // The difficulty scales the mission's health per kind; a zombie keeps at least 1.
        const float k = game::current_difficulty_level().ZombieHealth;
        // Rounds to the nearest whole number: 25 at a factor of 0.5 gives 13, while 3 at 0.1 gives
        // 0 and is raised to 1. Zero or less passes through unscaled.
        auto scaled = [k](int h) { return h > 0 ? std::max(1, static_cast<int>(static_cast<float>(h) * k + 0.5f)) : h; };
        s->ZombieBOXs = d.ZombieBoxs;
        s->HomelessZombiesHealth = scaled(d.HomelessZombieHealth);
        s->NumberOfHomelessZombies = d.NumberOfHomelessZombies;
        s->MechZombiesHealth = scaled(d.MechZombieHealth);
        s->NumberOfMechZombies = d.NumberOfMechZombies;
        s->VenomZombiesHealth = scaled(d.VenomHealth);
        s->NumberOfVenomZombies = d.NumberOfVenoms;
        s->DogZombiesHealth = scaled(d.DogHealth);
        s->NumberOfDogZombies = d.NumberOfDogs;
        s->BatZombiesHealth = scaled(d.BatHealth);
        s->NumberOfBatZombies = d.NumberOfBats;
        s->StartSpwaneDelay = d.StartSpwaneDelay;
        s->OffsetZombies = d.OffsetZombies;
        s->EnemySpwaneDelay = d.ZombieSpawnDely;
        s->IsBossFight = d.BossFight;
    } else {
        engine::log::error(engine::str("Mission_manager (", name(), "): no zombie spawner"));
    }

    // The boss comes with the mission's extra objects; without them nothing is scheduled.
    if (ExtraOBJs) {
        ExtraOBJs->set_active(true);
        // IsBossFight is read from the spawner, so the copy above must come first. The string must
        // match the name exposed in the constructor.
        if (ZombieSpawner && ZombieSpawner->IsBossFight) invoke("SetBossActive", BossActivateDelay);
    }

    // Without TwistBtn the controller keeps the focus points it already has.
    if (d.TwistBtn && PlayerOBJ) PlayerOBJ->FocusPoints = d.TwistPoints;

    if (d.CutScene) d.CutScene->set_active(true);
}

void Mission_manager::SetBossActive() {
    if (BossObj) BossObj->set_active(true);
}
