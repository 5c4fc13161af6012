// A whole wave against the real player rig: the zombies spawn, walk to the player and hurt
// them, die to head shots (announced with "Head Shot" on the HUD) and the next wave starts.
// Shots go through the zombie damage call and the score's kill count, as the firer makes them.

#include <gtest/gtest.h>

#include "content/hud/referee_hud.h"
#include "content/player/player_prefabs.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/ui/graphic.h"
#include "game/mission/Player_manager_script.h"
#include "game/mission/Score_Script.h"
#include "game/player/playercontroller.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "tests/game/zombies/zombie_fixture.h"

namespace {

TEST(WaveScenario, DISABLED_WaveWalksAttacksDiesToHeadShotsAndTheNextWaveStarts) {
    ZombieWorld zw;
    engine::GameObject* floor = engine::GameObject::create("Floor");
    floor->transform()->set_position(engine::Vec3(0, -0.5f, 0));
    floor->add_component<engine::BoxCollider>()->set_size(engine::Vec3(60, 1, 60));
    zw.world.system<engine::NavSystem>().rebuild();

    content::PlayerRigOptions o;
    engine::GameObject* gm = engine::GameObject::create("GameManager");
    gm->set_active(false);
    o.game_manager = gm;
    content::PlayerRig rig = content::build_player_rig(o);
    rig.root->add_component<Player_manager_script>();

    auto* spawner = gm->add_component<Zombie_Spawner>();
    spawner->HomelessZombies = content::homeless_zombie();
    spawner->NumberOfHomelessZombies = 2;
    spawner->HomelessZombiesHealth = 100;
    spawner->EnemySpwaneDelay = 0.2f;
    spawner->ZombieBOXs.emplace_back(content::spawn_box(engine::Vec3(12, 0, 0), content::SpawnBoxKind::Ground));
    auto* score = gm->add_component<Score_Script>();
    score->ZombieSpawner = spawner;
    score->FPSController = rig.root;
    content::RefereeHud hud = content::build_referee_hud(score, nullptr, nullptr);
    gm->set_active(true);
    zw.world.run_frames(2);
    ASSERT_EQ(spawner->TotalEnemyPerWave, 2);
    EXPECT_EQ(hud.zombies_to_kill->text, "Zombies : 0/2");

    auto zombies = [] { return engine::World::current().find_objects_of_type<Enmy_Stats_Script>(); };
    // Walk in and strike: within 30 s both zombies are out and the player has been hurt.
    const float full = rig.controller->hitpoints;
    int f = 0;
    for (; f < 1800 && !(zombies().size() == 2 && rig.controller->hitpoints < full); ++f) zw.world.run_frames(1);
    ASSERT_LT(f, 1800) << "hp " << rig.controller->hitpoints << " of " << full;
    ASSERT_EQ(zombies().size(), 2u);
    EXPECT_LT(rig.controller->hitpoints, full);
    for (Enmy_Stats_Script* z : zombies())
        EXPECT_LT(engine::math::distance(z->transform()->position(), rig.root->transform()->position()), 4.0f);

    for (Enmy_Stats_Script* z : zombies()) {
        DismemberOnShot* head = nullptr;
        for (auto* d : z->game_object()->get_components_in_children<DismemberOnShot>())
            if (d->ISHEAD) head = d;
        ASSERT_NE(head, nullptr);
        ASSERT_TRUE(head->OnShot_hit(60.0f, 10.0f));
        score->SetCountText();
        EXPECT_FALSE(head->OnShot_hit(60.0f, 10.0f));  // dead already: no second kill
    }
    bool announced = false;
    for (engine::Text* t : hud.canvas->get_components_in_children<engine::Text>())
        announced = announced || t->text == "Head Shot";
    EXPECT_TRUE(announced);
    EXPECT_EQ(hud.kills->text, "Kills : 2");
    EXPECT_EQ(score->levelno, 2);
    EXPECT_TRUE(hud.next_wave->active_self());

    // The second wave comes out of the box.
    std::size_t alive = 0;
    for (int f = 0; f < 1200 && alive < 2; ++f) {
        zw.world.run_frames(1);
        alive = 0;
        for (Enmy_Stats_Script* z : zombies()) alive += z->DEAD ? 0 : 1;
    }
    EXPECT_EQ(alive, 2u);
    EXPECT_FALSE(hud.next_wave->active_self());  // the banner hides after 2.5 s
}

}  // namespace
