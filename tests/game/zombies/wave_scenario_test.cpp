// A whole wave against the real player rig: the zombies spawn, walk to the player and hurt
// them, die to head shots (announced with "Head Shot" on the HUD) and the next wave starts.
// The shots are the player's: the look pad turns the view onto a zombie's head and "Fire1"
// is held, so the drawn gun fires and its ray finds the head collider.

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "content/hud/referee_hud.h"
#include "content/player/player_prefabs.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/input/input.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/platform/prefs.h"
#include "engine/ui/graphic.h"
#include "game/player/Player_manager_script.h"
#include "game/mission/Score_Script.h"
#include "game/player/camerarotate.h"
#include "game/player/genericShooter.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/player/raycastfire.h"
#include "game/player/weaponselector.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "tests/game/zombies/zombie_fixture.h"

namespace {

using engine::Vec3;

constexpr float kDeg = 57.29578f;

float wrap180(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

// Moves the look pad for one frame so that the view's targets (yaw of the player, pitch of
// the camera) point the bullet line at `target`; returns the angle in degrees still left
// between the line and the target as the view stands now.
float steer(const content::PlayerRig& rig, Vec3 target) {
    engine::VirtualInput& pad = engine::input().touch_controls();
    engine::Transform* line = rig.firer->transform();
    const Vec3 to = target - line->position();
    const float yaw = std::atan2(to.x, to.z) * kDeg;
    const float pitch = std::atan2(to.y, std::hypot(to.x, to.z)) * kDeg;
    const bool aim = pad.button("Aim");
    const float sx = aim ? rig.look->aimSens : rig.look->normalSens;
    const float sy = aim ? rig.pitch->aimSens : rig.pitch->normalSens;
    pad.set_axis("Mouse X", wrap180(yaw - rig.look->rotationX) / sx);
    pad.set_axis("Mouse Y", (pitch - rig.pitch->rotationY) / sy);
    return engine::math::angle(line->forward(), to);
}

DismemberOnShot* head_of(Enmy_Stats_Script* z) {
    for (auto* d : z->game_object()->get_components_in_children<DismemberOnShot>())
        if (d->ISHEAD) return d;
    return nullptr;
}

bool head_shot_shown(const content::RefereeHud& hud) {
    for (engine::Text* t : hud.canvas->get_components_in_children<engine::Text>())
        if (t->text == "Head Shot") return true;
    return false;
}

TEST(WaveScenario, WaveWalksAttacksDiesToHeadShotsAndTheNextWaveStarts) {
    std::unique_ptr<engine::PreferenceStore> prefs = engine::PreferenceStore::in_memory();
    engine::Prefs::install(prefs.get());
    struct Uninstall {
        ~Uninstall() { engine::Prefs::install(nullptr); }
    } uninstall;

    ZombieWorld zw;
    engine::GameObject* floor = engine::GameObject::create("Floor");
    floor->transform()->set_position(Vec3(0, -0.5f, 0));
    floor->add_component<engine::BoxCollider>()->set_size(Vec3(60, 1, 60));
    ASSERT_TRUE(zw.world.system<engine::NavSystem>().rebuild().ok);

    content::PlayerRigOptions o;
    o.position = Vec3(0, 0.05f, 0);
    engine::GameObject* gm = engine::GameObject::create("GameManager");
    gm->set_active(false);
    o.game_manager = gm;
    content::PlayerRig rig = content::build_player_rig(o);
    rig.root->add_component<Player_manager_script>()->PlayerOBJ = rig.root;

    // Both rank-and-file kinds, as a mission sets them: the kinds alternate and the first
    // one out is a mech zombie.
    auto* spawner = gm->add_component<Zombie_Spawner>();
    spawner->HomelessZombies = content::homeless_zombie();
    spawner->MechZombies = content::mech_zombie();
    spawner->NumberOfHomelessZombies = 1;
    spawner->NumberOfMechZombies = 1;
    spawner->HomelessZombiesHealth = 100;
    spawner->MechZombiesHealth = 100;
    spawner->EnemySpwaneDelay = 0.2f;
    spawner->ZombieBOXs.emplace_back(content::spawn_box(Vec3(12, 0, 0), content::SpawnBoxKind::Ground));
    auto* score = gm->add_component<Score_Script>();
    score->ZombieSpawner = spawner;
    score->FPSController = rig.root;
    content::RefereeHud hud = content::build_referee_hud(score, nullptr, nullptr);
    gm->set_active(true);
    zw.world.run_frames(2);
    ASSERT_EQ(spawner->TotalEnemyPerWave, 2);
    EXPECT_EQ(hud.zombies_to_kill->text, "Zombies : 0/2");

    auto zombies = [] { return engine::World::current().find_objects_of_type<Enmy_Stats_Script>(); };
    auto near_player = [&](Enmy_Stats_Script* z) {
        return engine::math::distance(z->transform()->position(), rig.root->transform()->position()) < 4.0f;
    };

    // Walk in and strike. The player regenerates, so a blow shows as a dip in health.
    const float full = rig.controller->hitpoints;
    float lowest = full;
    int f = 0;
    for (; f < 1800; ++f) {
        zw.world.run_frames(1);
        lowest = std::min(lowest, rig.controller->hitpoints);
        auto zs = zombies();
        if (zs.size() == 2 && std::all_of(zs.begin(), zs.end(), near_player) && lowest < full) break;
    }
    EXPECT_FALSE(zw.log.contains("Zombie_Spawner")) << "the spawner had all it needs";
    ASSERT_LT(f, 1800) << "zombies out: " << zombies().size() << ", lowest health " << lowest << " of " << full;

    // Shoot each one in the head: turn the view on it, aim, hold the trigger while on target.
    auto* gun = rig.weapons[rig.selector->currentweapon]->get_component<genericShooter>();
    ASSERT_NE(gun, nullptr);
    const int ammo_before = gun->currentammo + gun->ammobag;
    engine::input().press("Aim");
    for (int shot = 0; shot < 2; ++shot) {
        // The next one still standing, fetched afresh: the dead are removed 2 s after death.
        Enmy_Stats_Script* z = nullptr;
        for (Enmy_Stats_Script* c : zombies())
            if (!c->DEAD) z = c;
        ASSERT_NE(z, nullptr) << "none left standing after " << shot << " kills";
        DismemberOnShot* head = head_of(z);
        ASSERT_NE(head, nullptr);
        bool firing = false;
        for (int i = 0; i < 600 && !z->DEAD; ++i) {
            const bool on_target = steer(rig, head->transform()->position()) < 1.5f;
            if (on_target != firing) {
                on_target ? engine::input().press("Fire1") : engine::input().release("Fire1");
                firing = on_target;
            }
            zw.world.run_frames(1);
        }
        engine::input().release("Fire1");
        ASSERT_TRUE(z->DEAD) << "zombie " << shot << " still standing";
        EXPECT_TRUE(head_shot_shown(hud)) << "shot " << shot;
        EXPECT_EQ(hud.kills->text, "Kills : " + std::to_string(shot + 1));
        zw.world.run_frames(1);
    }
    engine::input().touch_controls().set_axis("Mouse X", 0.0f);
    engine::input().touch_controls().set_axis("Mouse Y", 0.0f);
    engine::input().release("Aim");
    EXPECT_LT(gun->currentammo + gun->ammobag, ammo_before) << "the gun fired the shots";
    EXPECT_EQ(hud.kills->text, "Kills : 2");
    EXPECT_EQ(score->levelno, 2);
    EXPECT_TRUE(hud.next_wave->active_self());

    // The second wave comes out of the box, and the banner hides after its 2.5 s.
    std::size_t alive = 0;
    int i = 0;
    for (; i < 600 && (alive < 2 || hud.next_wave->active_self()); ++i) {
        zw.world.run_frames(1);
        alive = 0;
        for (Enmy_Stats_Script* z : zombies()) alive += z->DEAD ? 0 : 1;
    }
    EXPECT_EQ(alive, 2u);
    EXPECT_FALSE(hud.next_wave->active_self());
    EXPECT_GT(i, 120) << "the banner stayed up for a while";
}

}  // namespace
