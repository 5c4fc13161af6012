/*
 * Checks two things zombies and soldiers share a level with: exploding barrels and a soldier's
 * health bar. The barrel test adds up hits until a blast, which sets off the next barrel and kills
 * a zombie, and follows that kill into the score. The soldier test sends damage through the
 * object's messages, watches the bar fill, show and hide over counted frames, and ends with the
 * gun being dropped.
 */
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/ui/graphic.h"
#include "game/mission/Score_Script.h"
#include "game/zombies/AIWrapperScript.h"
#include "game/zombies/Barrel_script.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "sdk/soldier_ai/soldier.h"
#include "zombie_fixture.h"

namespace {

TEST(Barrel, TwoHalfHitsExplodeOnceAndChainNeighboursInTheSameFrame) {
    ZombieWorld zw;
    engine::GameObject* gm = engine::GameObject::create("GameManager");
    engine::GameObject* idle = engine::GameObject::create("Spawner");
    // Kept inactive so that no wave starts. The score just needs its quotas, which are set high
    // enough that one kill does not end a wave.
    idle->set_active(false);
    auto* spawner = idle->add_component<Zombie_Spawner>();
    spawner->TotalEnemyPerWave = 100;
    spawner->TotalEnemyLimit = 300;
    auto* score = gm->add_component<Score_Script>();
    score->ZombieSpawner = spawner;
    auto* a = content::exploding_barrel(engine::Vec3(0, 0.5f, 0), gm)->get_component<Barrel_script>();
    auto* b = content::exploding_barrel(engine::Vec3(4, 0.5f, 0), gm)->get_component<Barrel_script>();
    auto* z = engine::instantiate(content::homeless_zombie(), engine::Vec3(6, 0, 0), engine::math::identity());
    z->get_component<Enmy_Stats_Script>()->Health = 100.0f;
    zw.world.run_frames(2);
    // Kills are compared with this starting value, so the test does not depend on where the score
    // begins.
    const int kills_before = score->Score;

    // Hits add up: the first 50 leaves the barrel whole and the second sets it off. No frames run
    // until the checks are done, so blast, chain and kill must all happen inside that second call.
    a->Barrel_hit(50.0f);
    EXPECT_FALSE(a->Barrel_boomed);
    a->Barrel_hit(50.0f);
    EXPECT_TRUE(a->Barrel_boomed);
    EXPECT_TRUE(b->Barrel_boomed);  // set off inside the first blast
    EXPECT_TRUE(z->get_component<Enmy_Stats_Script>()->DEAD);
    EXPECT_EQ(score->Score, kills_before + 1);  // several parts in reach, one kill
    // Hitting a barrel that has already gone off must be harmless, which the log check confirms.
    a->Barrel_hit(50.0f);
    for (auto& l : zw.log.lines()) EXPECT_NE(l.level, engine::log::Level::Error) << l.text;
    zw.world.run_frames(1);
    // Both barrels have the same name, so null means that neither is left.
    EXPECT_EQ(zw.world.find("Barrel"), nullptr);
}

TEST(Soldier, HealthBarHidesAfterTwoSecondsOrAtZero) {
    ZombieWorld zw;
    engine::GameObject* s = engine::GameObject::create("Soldier");
    s->set_layer(14);
    auto* health = s->add_component<sdk::soldier_ai::Health>();
    auto* w = s->add_component<AIWrapperScript>();
    engine::GameObject* canvas = engine::GameObject::create("HB", s->transform());
    canvas->set_active(false);
    w->HBCanvas = canvas;
    w->hBar = canvas->add_component<engine::Image>();
    zw.world.run_frames(1);
    EXPECT_EQ(w->playerHealthHandler.get(), health);
    w->SetHealthStatus();
    // 25 points of damage leave the bar at 0.75.
    s->send_message_upwards("Damage", 25.0f);
    w->EnablingPlayerHBCanvas();
    zw.world.run_frames(30);
    EXPECT_TRUE(canvas->active_self());
    EXPECT_FLOAT_EQ(w->hBar->fill_amount(), 0.75f);
    // 30 + 95 = 125 frames, just over the 2 s for which the bar stays up.
    zw.world.run_frames(95);
    EXPECT_FALSE(canvas->active_self());

    w->EnablingPlayerHBCanvas();
    // More than the health that is left. The bar hides on the next frame instead of waiting out
    // its two seconds.
    health->damage(500.0f);
    zw.world.run_frames(1);
    EXPECT_FALSE(canvas->active_self());

    engine::GameObject* gun = engine::GameObject::create("Gun", s->transform());
    gun->set_layer(14);
    w->enemyWeapon = gun;
    w->Enemy = s;
    // Must both reset the soldier's layer and detach the gun, so that the gun can outlast the
    // body.
    w->DropEnemyGun();
    EXPECT_EQ(s->layer(), 0);
    EXPECT_EQ(gun->transform()->parent(), nullptr);
}

}  // namespace
