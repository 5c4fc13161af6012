// The player's weapons and the zombies' blows on the shipped mission scene, as the game
// loads it: grenades, the venom zombie's throw, crossbow arrows, side scratches, and where
// the zombies that come out of the ceiling boxes end up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/levels/story_level.h"
#include "content/levels/street_level.h"
#include "content/player/player_prefabs.h"
#include "content/scenes.h"
#include "content/zombies/zombie_prefabs.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/prefs.h"
#include "engine/ui/graphic.h"
#include "game/common/profile_keys.h"
#include "game/player/HitMarker.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/throwgrenade.h"
#include "game/player/weaponselector.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/ZombieSpawnBOX_Script.h"
#include "game/zombies/Zombie_Spawner.h"

using engine::GameObject;
using engine::Vec3;

namespace {

class CombatInMission : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        engine::Prefs::install(store.get());
    }
    void TearDown() override {
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    // The game's way in, then the run-in plays out and hands over to the player. The
    // wave is held back so only the zombies a test places are about.
    playercontroller* enter(engine::World& w, int mission = 5) {
        store->set_int("Mission_ID_", mission);
        content::register_scenes(w);
        EXPECT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
        w.run_frames(3);
        if (auto* sp = w.find_object_of_type<Zombie_Spawner>(true)) {
            sp->StartSpwaneDelay = 1e6f;
            sp->OffsetZombies = 0;
        }
        for (auto* z : w.find_objects_of_type<Enmy_Stats_Script>(true)) w.destroy(z->game_object());
        w.run_frames(6 * 60);
        auto* pc = w.find_object_of_type<playercontroller>();
        EXPECT_NE(pc, nullptr) << "the run-in hands over to the player";
        return pc;
    }

    static void frames(engine::World& w, int n) { w.run_frames(n); }
    static void tap(const char* b) {
        engine::input().press(b);
        engine::input().release(b);
    }
    static Vec3 view_point(engine::World& w, float metres) {
        auto* f = w.find_object_of_type<raycastfire>();
        return f->transform()->position() + f->transform()->forward() * metres;
    }
    static Vec3 flat_forward(playercontroller* pc) {
        Vec3 f = pc->transform()->forward();
        f.y = 0.0f;
        return engine::math::normalized(f);
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::log::Capture log;
};

// Three grenades in the profile: the HUD shows them, a throw leaves two (HUD and profile),
// and the blast hurts a zombie in reach and pushes what is loose around it.
TEST_F(CombatInMission, AGrenadeThrownInAMissionLeavesTwoAndBlastsTheZombiesInReach) {
    store->set_int(std::string(game::profile::kPlayerGernades), 3);
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    auto* tg = w.find_object_of_type<throwgrenade>(true);
    ASSERT_NE(tg, nullptr);
    EXPECT_EQ(tg->GernadeCount, 3);
    ASSERT_TRUE(tg->grenadeRtext && tg->grenadeLtext);
    EXPECT_EQ(tg->grenadeRtext->text, "3");
    EXPECT_EQ(tg->grenadeLtext->text, "3");

    // A tough zombie where the grenade comes down, and a loose crate beside it.
    const Vec3 at = pc->transform()->position() + flat_forward(pc) * 8.0f;
    GameObject* z = w.instantiate(content::homeless_zombie(), at, engine::math::look_rotation(-flat_forward(pc)));
    auto* stats = z->get_component<Enmy_Stats_Script>();
    stats->Health = stats->MaxHealth = 5000.0f;
    GameObject* crate = GameObject::create("LooseCrate");
    crate->transform()->set_position(at + Vec3(1.0f, 0.3f, 0.0f));
    crate->add_component<engine::BoxCollider>()->set_size(Vec3(0.5f));
    crate->add_component<engine::Rigidbody>()->set_mass(2.0f);
    frames(w, 2);

    tap("ThrowGrenade");
    bool exploded = false;
    float crate_speed = 0.0f;
    for (int f = 0; f < 4 * 60; ++f) {
        frames(w, 1);
        exploded = exploded || w.find("Explosion") != nullptr;
        crate_speed = std::max(crate_speed, engine::math::length(crate->get_component<engine::Rigidbody>()->velocity()));
    }
    EXPECT_TRUE(exploded);
    EXPECT_EQ(tg->GernadeCount, 2);
    EXPECT_EQ(store->get_int(std::string(game::profile::kPlayerGernades), 0), 2);
    EXPECT_EQ(tg->grenadeRtext->text, "2");
    EXPECT_LT(stats->Health, 5000.0f - 149.0f) << "the blast reached the zombie";
    EXPECT_GT(crate_speed, 1.0f) << "the blast pushed the loose crate";
}

// A venom zombie's throw hurts a player within reach; a thrown object that is shot bursts
// into dust before it can.
TEST_F(CombatInMission, AVenomZombiesThrowHurtsThePlayerAndAShotOneBurstsHarmlessly) {
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    pc->regen = 0.0f;  // so each throw's harm stays to be seen
    const Vec3 at = pc->transform()->position() + flat_forward(pc) * 9.0f;
    w.instantiate(content::venom_zombie(), at, engine::math::look_rotation(-flat_forward(pc)));
    float lowest = pc->hitpoints;
    for (int f = 0; f < 15 * 60 && lowest > pc->maxhitpoints - 15.0f; ++f) {
        frames(w, 1);
        lowest = std::min(lowest, pc->hitpoints);
    }
    EXPECT_LE(lowest, pc->maxhitpoints - 10.0f) << "the venom zombie's throw never hurt the player";

    // What the venom zombie throws, straight on the crosshair, shot before its fuse runs.
    engine::Prefab thrown = w.find_object_of_type<EnmyMovement_Script>()->ThorwObjPrefab;
    for (auto* z : w.find_objects_of_type<Enmy_Stats_Script>(true)) w.destroy(z->game_object());
    for (auto* t : w.find_objects_of_type<Thrown_obj_Script>(true)) w.destroy(t->game_object());
    frames(w, 1);
    const float before = pc->hitpoints;
    GameObject* ball = w.instantiate(thrown, view_point(w, 2.5f), engine::math::identity());
    ASSERT_NE(ball->get_component<Thrown_obj_Script>(), nullptr);
    ball->get_component<engine::Rigidbody>()->set_is_kinematic(true);
    engine::Ref<GameObject> alive = ball;
    engine::input().press("Aim");  // the narrow spread: every shot on the crosshair
    for (int f = 0; f < 120 && alive; ++f) {
        ball->transform()->set_position(view_point(w, 2.5f));  // held on the crosshair
        if (f % 20 == 0) engine::input().press("Fire1");
        if (f % 20 == 10) engine::input().release("Fire1");
        frames(w, 1);
    }
    engine::input().release("Fire1");
    engine::input().release("Aim");
    EXPECT_FALSE(alive) << "the shot object is gone";
    EXPECT_NE(w.find("Dust"), nullptr) << "it burst into dust";
    frames(w, 90);
    EXPECT_EQ(pc->hitpoints, before);
}

// What a venom zombie throws and misses with lies a moment, then goes: a mission of many
// throws does not fill up with them. Thrown 20 m off, out of the burst's reach.
TEST_F(CombatInMission, AThrowThatMissesLiesAMomentThenIsGone) {
    engine::World w;
    playercontroller* pc = enter(w, 6);
    ASSERT_NE(pc, nullptr);
    pc->regen = 0.0f;
    GameObject* venom = w.instantiate(content::venom_zombie(), pc->transform()->position() + Vec3(0, 0, 40.0f),
                                      engine::math::identity());
    engine::Prefab thrown = venom->get_component<EnmyMovement_Script>()->ThorwObjPrefab;
    w.destroy(venom);
    const Vec3 side = engine::math::normalized(engine::math::cross(flat_forward(pc), Vec3(0, 1, 0)));
    std::vector<engine::Ref<GameObject>> balls;
    for (float s : {-1.0f, 1.0f})
        balls.emplace_back(w.instantiate(thrown, pc->transform()->position() + side * (20.0f * s) + Vec3(0, 1.5f, 0),
                                         engine::math::identity()));
    const float before = pc->hitpoints;
    frames(w, 90);  // past the fuse: nobody in reach, so they lie where they fell
    for (auto& b : balls) EXPECT_TRUE(b) << "a missed throw is still there just after its fuse";
    EXPECT_EQ(pc->hitpoints, before);
    frames(w, 5 * 60);
    for (auto& b : balls) EXPECT_FALSE(b) << "a missed throw stays in the level";
    EXPECT_TRUE(w.find_objects_of_type<Thrown_obj_Script>(true).empty());
}

// Crossbow arrows land on what the crosshair is on from 10 to 20 m and never on the player,
// not even when the player looks down.
// The board is far thinner than an arrow's flight in one physics step (about a metre); the
// four distances around 12.5 m put it at different points of that flight.
TEST_F(CombatInMission, CrossbowArrowsLandOnTheCrosshairFromTenToTwentyMetres) {
    game::profile::unlock_gun(12);
    store->set_int(std::string(game::profile::kEquippedWeaponID), 12);
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    ASSERT_EQ(w.find_object_of_type<weaponselector>()->currentweapon, 12);
    frames(w, 60);

    for (float metres : {10.0f, 12.25f, 12.5f, 12.75f, 15.0f, 20.0f}) {
        SCOPED_TRACE(metres);
        // A 40 cm square, 2 cm thick, square to the view, its centre on the crosshair.
        auto* f = w.find_object_of_type<raycastfire>();
        GameObject* board = GameObject::create("Target");
        board->transform()->set_position(view_point(w, metres));
        board->transform()->set_rotation(f->transform()->rotation());
        board->add_component<engine::BoxCollider>()->set_size(Vec3(0.4f, 0.4f, 0.02f));
        frames(w, 1);
        log.clear();
        engine::input().press("Fire1");
        frames(w, 1);
        engine::input().release("Fire1");
        for (int i = 0; i < 90 && !log.contains("Arrow Hits : "); ++i) frames(w, 1);
        EXPECT_TRUE(log.contains("Arrow Hits : Target")) << (log.lines().empty() ? "" : log.lines().back().text);
        EXPECT_FALSE(log.contains("Arrow Hits : playerController"));
        w.destroy(board);
        frames(w, 4 * 60);  // the crossbow reloads
    }

    // Looking down as far as the mission lets the view go, an arrow strikes the ground a few
    // metres ahead, not the player.
    auto& pad = engine::input().touch_controls();
    pad.set_axis("Mouse Y", -2.0f);
    frames(w, 60);
    pad.set_axis("Mouse Y", 0.0f);
    frames(w, 30);
    ASSERT_LT(w.find_object_of_type<raycastfire>()->transform()->forward().y, -0.4f);
    log.clear();
    engine::input().press("Fire1");
    frames(w, 1);
    engine::input().release("Fire1");
    for (int i = 0; i < 60 && !log.contains("Arrow Hits : "); ++i) frames(w, 1);
    EXPECT_TRUE(log.contains("Arrow Hits : Ground")) << (log.lines().empty() ? "" : log.lines().back().text);
}

// A shot that strikes a living zombie marks a hit round the crosshair for a moment; one that
// strikes its head shows the head-shot mark instead.
TEST_F(CombatInMission, AHitShowsTheHitMarkAndAHeadShotItsOwn) {
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    auto* marks = w.find_object_of_type<HitMarker>();
    ASSERT_NE(marks, nullptr);
    GameObject* hit_mark = marks->HitMark.get();
    GameObject* head_mark = marks->HeadShotMark.get();
    ASSERT_NE(hit_mark, nullptr);
    ASSERT_NE(head_mark, nullptr);
    EXPECT_FALSE(hit_mark->active_self());
    EXPECT_FALSE(head_mark->active_self());
    for (bool head : {false, true}) {
        SCOPED_TRACE(head ? "a head shot" : "a body hit");
        GameObject* z = w.instantiate(content::homeless_zombie(), view_point(w, 4.0f),
                                      engine::math::look_rotation(-flat_forward(pc)));
        if (auto* m = z->get_component<EnmyMovement_Script>()) m->set_enabled(false);  // stands still
        // The head, or the part of the body nearest its middle line (the torso).
        GameObject* part = nullptr;
        float best = 1e9f;
        for (auto* c : z->get_components_in_children<engine::Collider>()) {
            GameObject* g = c->game_object();
            if (g->compare_tag(head ? "ZombieHead" : "Zombie")) {
                Vec3 d = g->transform()->position() - z->transform()->position();
                const float off = std::hypot(d.x, d.z) - d.y * 0.01f;
                if (off < best) best = off, part = g;
            }
        }
        ASSERT_NE(part, nullptr);
        GameObject* wanted = head ? head_mark : hit_mark;
        GameObject* other = head ? hit_mark : head_mark;
        engine::input().press("Aim");  // the narrow spread: every shot on the crosshair
        bool shown = false;
        for (int f = 0; f < 90 && !shown; ++f) {
            // The part held on the crosshair.
            z->transform()->set_position(z->transform()->position() + view_point(w, 4.0f) - part->transform()->position());
            if (f % 20 == 0) engine::input().press("Fire1");
            if (f % 20 == 10) engine::input().release("Fire1");
            frames(w, 1);
            shown = wanted->active_self();
        }
        engine::input().release("Fire1");
        engine::input().release("Aim");
        EXPECT_TRUE(shown);
        EXPECT_FALSE(other->active_self());
        frames(w, 60);  // short-lived
        EXPECT_FALSE(hit_mark->active_self());
        EXPECT_FALSE(head_mark->active_self());
        w.destroy(z);
        frames(w, 30);
    }
}

// A crossbow arrow in a living zombie marks a hit too.
TEST_F(CombatInMission, AnArrowInAZombieShowsTheHitMark) {
    game::profile::unlock_gun(12);
    store->set_int(std::string(game::profile::kEquippedWeaponID), 12);
    engine::World w;
    playercontroller* pc = enter(w);
    ASSERT_NE(pc, nullptr);
    frames(w, 60);
    auto* marks = w.find_object_of_type<HitMarker>();
    ASSERT_NE(marks, nullptr);
    GameObject* z = w.instantiate(content::homeless_zombie(), view_point(w, 8.0f), engine::math::look_rotation(-flat_forward(pc)));
    if (auto* m = z->get_component<EnmyMovement_Script>()) m->set_enabled(false);
    GameObject* body = nullptr;
    for (auto* c : z->get_components_in_children<engine::Collider>())
        if (c->game_object()->compare_tag("Zombie") && (!body || c->game_object()->transform()->position().y >
                                                                   body->transform()->position().y))
            body = c->game_object();
    ASSERT_NE(body, nullptr);
    // Its highest body part (the torso, or the arms beside it) on the crosshair.
    z->transform()->set_position(z->transform()->position() + view_point(w, 8.0f) - body->transform()->position());
    frames(w, 1);
    log.clear();
    engine::input().press("Fire1");
    frames(w, 1);
    engine::input().release("Fire1");
    bool shown = false;
    for (int i = 0; i < 90 && !shown; ++i) {
        frames(w, 1);
        shown = marks->HitMark->active_self();
    }
    EXPECT_TRUE(shown) << (log.lines().empty() ? "" : log.lines().back().text);
    EXPECT_FALSE(marks->HeadShotMark->active_self());
}

// A zombie that comes at the player from a side leaves a scratch mark on the screen: the
// side triggers reach where zombies stop to strike. One from straight ahead leaves none.
TEST_F(CombatInMission, AZombieAtThePlayersSideScratchesTheScreen) {
    struct Case {
        const char* name;
        float side;  // +1 right, -1 left, 0 ahead
        bool marks;
    };
    for (const Case& c : {Case{"right", 1.0f, true}, Case{"left", -1.0f, true}, Case{"ahead", 0.0f, false}}) {
        SCOPED_TRACE(c.name);
        engine::World w;
        playercontroller* pc = enter(w);
        ASSERT_NE(pc, nullptr);
        const Vec3 fwd = flat_forward(pc);
        const Vec3 right(fwd.z, 0.0f, -fwd.x);
        const Vec3 from = c.side == 0.0f ? fwd : right * c.side;
        w.instantiate(content::homeless_zombie(), pc->transform()->position() + from * 5.0f,
                      engine::math::look_rotation(-from));
        bool marked = false;
        for (int f = 0; f < 8 * 60 && !marked; ++f) {
            frames(w, 1);
            marked = w.find("Scratch") != nullptr;
        }
        EXPECT_EQ(marked, c.marks);
    }
}

// Wherever the spawner puts a zombie, it lands on the ground and can reach the player: a
// zombie stuck on a walkway top never attacks, and how many were stuck (a matter of which
// boxes the draws picked) decided whether an idle player lived.
TEST_F(CombatInMission, AZombieFromAnySpawnBoxLandsOnTheGroundAndCanReachThePlayer) {
    struct Level {
        const char* scene;
        int mission;
    };
    for (const Level& l : {Level{content::kStreetLevelScene, 6}, Level{content::kStoryLevelScene, 1}}) {
        SCOPED_TRACE(l.scene);
        store->set_int("Mission_ID_", l.mission);
        engine::World w;
        content::register_scenes(w);
        ASSERT_TRUE(w.scenes().load_scene_now(l.scene));
        w.run_frames(2);
        auto* nav = w.find_system<engine::NavSystem>();
        ASSERT_NE(nav, nullptr);
        auto* sp = w.find_object_of_type<Zombie_Spawner>(true);
        ASSERT_NE(sp, nullptr);
        std::vector<std::pair<GameObject*, bool>> made;
        for (const auto& box : sp->ZombieBOXs) {
            GameObject* z = w.instantiate(content::homeless_zombie(), box->transform()->position(), engine::math::identity());
            made.emplace_back(z, box->get_component<ZombieSpawnBOX_Script>()->IsCelling);
        }
        w.run_frames(3);
        int ceiling = 0;
        std::vector<Vec3> path;
        Vec3 ground_box(0.0f);
        for (const auto& box : sp->ZombieBOXs) {
            auto* b = box->get_component<ZombieSpawnBOX_Script>();
            if (!b->IsCelling && !b->IsUnderGround) ground_box = box->transform()->position();
        }
        const Vec3 start = ground_box;
        for (auto& [z, from_ceiling] : made) {
            ceiling += from_ceiling;
            const Vec3 at = z->transform()->position();
            EXPECT_LT(at.y, 1.0f) << (from_ceiling ? "ceiling" : "other") << " box at " << at.x << ", " << at.z;
            EXPECT_TRUE(nav->calculate_path(at, start, path)) << at.x << ", " << at.z;
        }
        EXPECT_GT(ceiling, 0);
    }
}

// An idle player in mission 6 takes the same harm per second of game time, and heals at the
// same rate, whatever the frame rate: the crowd differs from run to run (other draws), the
// rates may differ only by that.
TEST_F(CombatInMission, HarmAndHealingPerSecondDoNotDependOnTheFrameRate) {
    struct Rates {
        float harm, heal, regen;
    };
    auto measure = [&](int fps) {
        const double dt = 1.0 / fps;
        store->set_int("Mission_ID_", 6);
        engine::World w;
        content::register_scenes(w);
        EXPECT_TRUE(w.scenes().load_scene_now(content::kStreetLevelScene));
        w.run_frames(7 * fps, dt);
        auto* pc = w.find_object_of_type<playercontroller>();
        EXPECT_NE(pc, nullptr);
        if (!pc) return Rates{0.0f, 0.0f, 0.0f};
        // Healing alone first, then every blow counted with nothing healed.
        const float regen = pc->regen;
        pc->hitpoints = 0.5f * pc->maxhitpoints;
        const float half = pc->hitpoints;
        w.run_frames(2 * fps, dt);
        const float heal = (pc->hitpoints - half) / 2.0f;
        pc->regen = 0.0f;
        pc->maxhitpoints = pc->hitpoints = 1e7f;
        w.run_frames(40 * fps, dt);  // the wave gathers round the player
        const float before = pc->hitpoints;
        w.run_frames(60 * fps, dt);
        return Rates{(before - pc->hitpoints) / 60.0f, heal, regen};
    };
    const Rates slow = measure(30), fast = measure(240);
    ASSERT_GT(slow.regen, 0.0f) << "the rig regenerates";
    EXPECT_NEAR(slow.heal, slow.regen, 0.03f * slow.regen);
    EXPECT_NEAR(fast.heal, fast.regen, 0.03f * fast.regen);
    EXPECT_GT(slow.harm, 40.0f) << "the wave reached the player";
    EXPECT_NEAR(fast.harm / slow.harm, 1.0f, 0.2f) << slow.harm << " per second at 30 fps, " << fast.harm << " at 240";
}

}  // namespace
