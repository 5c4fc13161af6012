/*
 * Puts real zombies in a small world with a flat ground, a navigation mesh and a player, steps the
 * frames by hand and reads back position, animator values, agent speed, sounds and log. The
 * fixture builds ground, mesh and player in that order. A test then makes a zombie, changes its
 * fields before the first frame it lives through, and runs frames until the effect must be
 * visible. Frames count as sixtieths of a second, so 60 * 8 means eight seconds. The last test
 * builds its own worlds instead, because it compares several runs from the same start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/common/layers_and_tags.h"
#include "game/player/Player_manager_script.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/zombies/EnmyMovement_Script.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "zombie_fixture.h"

namespace {

// Shared setup for the tests below. The player is a raw pointer that is set in SetUp, so a test
// that destroys the player must not call dist() afterwards.
struct MoveTest : ::testing::Test {
    ZombieWorld zw;
    engine::GameObject* player = nullptr;
    void SetUp() override {
        engine::GameObject* ground = engine::GameObject::create("Ground");
        // The ground's top face lies at y = 0: the centre is at -0.5 and half of the height 1 is
        // added. Zombies can therefore be placed at y = 0.
        ground->transform()->set_position(engine::Vec3(0, -0.5f, 0));
        ground->add_component<engine::BoxCollider>()->set_size(engine::Vec3(80, 1, 80));
        // Comes after the ground and before any zombie, because agents need a built mesh to walk
        // on.
        zw.world.system<engine::NavSystem>().rebuild();
        player = engine::GameObject::create("Player");
        player->set_layer(game::layers::kPlayer);
        player->set_tag("Player");
        player->transform()->set_position(engine::Vec3(0, 1, 0));
        player->add_component<engine::CapsuleCollider>();
        // Kinematic, so gravity and contacts do not move the player and the distances in the tests
        // stay as set.
        player->add_component<engine::Rigidbody>()->set_is_kinematic(true);
        player->add_component<Player_manager_script>();
        zw.world.run_frames(1);
    }
    // Makes a zombie from the named kind's prefab and hands back its movement component. No frame
    // runs in here, so the caller can still set radii, delays and animator flags before the
    // zombie's first update.
    EnmyMovement_Script* zombie(engine::Vec3 at, const char* kind = "homeless") {
        auto* z = engine::instantiate(content::zombie_prefab(kind), at, engine::math::identity());
        return z->get_component<EnmyMovement_Script>();
    }
    // Distance over the ground. The height is dropped because the player's origin is at y = 1 and
    // a zombie starts at y = 0: from (0, 0, 12) the result is 12, not about 12.04.
    float dist(EnmyMovement_Script* m) {
        engine::Vec3 d = m->transform()->position() - player->transform()->position();
        d.y = 0;
        return engine::math::length(d);
    }
};

TEST_F(MoveTest, WalksToThePlayerAndAttacks) {
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 12));
    // Set by hand so that the gait does not depend on what the zombie came with. The other tests
    // that set this flag do it for the same reason.
    m->get_component<engine::Animator>()->set_bool("IsRunner", false);
    // Closing from 12 m to under 2.5 m in 8 s takes an average of about 1.2 m/s, which the zombie
    // has to keep up on its own.
    zw.world.run_frames(60 * 8);
    EXPECT_LT(dist(m), 2.5f);
    EXPECT_TRUE(m->PlayerinAttackRadius);
    EXPECT_TRUE(m->IsAttacking);
    EXPECT_FALSE(m->get_component<engine::Animator>()->get_bool("IsRunner"));
}

// An attack needs the player inside both spheres. At 5 m the attack radius of 10 reaches and the
// search radius of 2 does not. With the walking sphere at 0 this mix picks no movement either, so
// the zombie stays put, unlike one that has the player outside all three spheres, which runs.
TEST_F(MoveTest, AttackSphereWithoutSearchSphereNeverAttacks) {
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 5));
    m->SearchRadius = 2.0f;
    m->AttackRadius = 10.0f;
    m->walkingRadius = 0.0f;
    m->get_component<engine::Animator>()->set_bool("IsRunner", false);
    const engine::Vec3 start = m->transform()->position();
    zw.world.run_frames(120);
    EXPECT_FALSE(m->IsAttacking);
    EXPECT_LT(engine::math::distance(start, m->transform()->position()), 0.05f);
}

TEST_F(MoveTest, RunnerRunsAtThreeAndBecomesOrdinaryOnItsFirstAttack) {
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 25));
    auto* a = m->get_component<engine::Animator>();
    a->set_bool("IsRunner", true);
    // Half a second is too short to cover 25 m, so the runner is still on its way when its speed
    // and MoveAmount are read.
    zw.world.run_frames(30);
    EXPECT_FLOAT_EQ(m->get_component<engine::NavMeshAgent>()->speed, 3.0f);
    EXPECT_FLOAT_EQ(a->get_float("MoveAmount"), 0.0f);
    // At 3 m/s the 25 m take a little over 8 s, so ten more seconds leave time to arrive and begin
    // the first attack, which clears IsRunner.
    zw.world.run_frames(60 * 10);
    EXPECT_FALSE(a->get_bool("IsRunner"));
    // Either flag will do, since the moment of the check may fall between two attacks, when
    // IsAttacking is clear but the player is still in reach.
    EXPECT_TRUE(m->IsAttacking || m->PlayerinAttackRadius);
}

TEST_F(MoveTest, OnlyTheFirstTwoOfThreeCriesAreHeard) {
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 1));
    // With no delay the attacks follow one another every 3 s or so, which gives about thirteen in
    // the 40 s below, enough for both clips to turn up.
    m->AttackDelay = 0.0f;
    m->get_component<engine::Animator>()->set_bool("IsRunner", false);
    // A set of clip pointers, so a cry heard again does not count twice.
    std::set<engine::AudioClip*> heard;
    for (int f = 0; f < 60 * 40; ++f) {
        // Steps one frame at a time and looks after each, so a clip that the next attack replaces
        // has already been collected.
        zw.world.run_frames(1);
        if (auto c = zw.clip_of("Z_Attack")) heard.insert(c.get());
    }
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard.count(m->Attacking[2].get()), 0u);
}

TEST_F(MoveTest, DeadZombieStandsStillWithItsWalkingSpeed) {
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 15));
    m->get_component<engine::Animator>()->set_bool("IsRunner", false);
    // Lets the zombie get under way first, so that the test covers stopping and not merely failing
    // to start.
    zw.world.run_frames(10);
    m->get_component<Enmy_Stats_Script>()->DIE(false);
    // Taken after DIE, so what is measured is the movement of the dead zombie alone.
    const engine::Vec3 at = m->transform()->position();
    zw.world.run_frames(60);
    auto* agent = m->get_component<engine::NavMeshAgent>();
    // The speed is expected to be WalkingSpeed and not zero. Code that wants to know whether a
    // zombie is dead cannot tell from the agent's speed.
    EXPECT_FLOAT_EQ(agent->speed, m->WalkingSpeed);
    // The 0.3 m over one second leaves room for a short glide to a stop.
    EXPECT_LT(engine::math::distance(at, m->transform()->position()), 0.3f);
}

TEST_F(MoveTest, BlowHurtsThePlayerAndIdlesOnceThePlayerIsGone) {
    // The fixture's player has no controller, so a test that looks at hit points adds one itself.
    auto* pc = player->add_component<playercontroller>();
    const float before = pc->hitpoints;
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 2));
    zw.world.run_frames(2);
    // Called directly instead of waiting for an attack, so there is exactly one blow. No frame
    // runs before the check, so the loss equals Damage with nothing regained in between.
    m->MeleeDamage();
    EXPECT_FLOAT_EQ(pc->hitpoints, before - m->Damage);
    engine::destroy(player);
    // The zombie has to notice by itself that its target is gone: it logs the line and sets its
    // agent's speed to 0 within three frames.
    zw.world.run_frames(3);
    EXPECT_TRUE(zw.log.contains("Zombie Says : Haha Player Died"));
    EXPECT_FLOAT_EQ(m->get_component<engine::NavMeshAgent>()->speed, 0.0f);
}

// Which sphere holds the player picks the gait: the animator's amounts and the agent's
// speed, for upright and crawling zombies. Radii of 20 reach the player, 1 does not.
TEST_F(MoveTest, SpheresPickTheGaitAmountsAndSpeed) {
    struct Case {
        const char* name;
        float search, attack, walk;
        bool crawling;
        float move, crawl_move;  // MoveAmount, CrawlMoveAmount
        int speed;               // 0 running, 1 walking, 2 untouched (attack)
    };
    // The zombie stands 6 m away. The search sphere outranks the walking sphere: with both at 20
    // it chases at running speed. Crawling changes none of the expected numbers, since both
    // amounts are written for either posture. Walking halves MoveAmount to 0.5 but leaves
    // CrawlMoveAmount at 1, and an attack sets both to 0.
    const Case cases[] = {
        {"far: run", 1, 1, 1, false, 1.0f, 1.0f, 0},
        {"far, crawling: run", 1, 1, 1, true, 1.0f, 1.0f, 0},
        {"walking sphere: walk", 1, 1, 20, false, 0.5f, 1.0f, 1},
        {"walking sphere, crawling: walk", 1, 1, 20, true, 0.5f, 1.0f, 1},
        {"search sphere: chase", 20, 1, 20, false, 1.0f, 1.0f, 0},
        {"search and attack: attack", 20, 20, 20, false, 0.0f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 6));
        auto* a = m->get_component<engine::Animator>();
        auto* agent = m->get_component<engine::NavMeshAgent>();
        a->set_bool("IsRunner", false);
        a->set_bool("IsCrawling", c.crawling);
        m->SearchRadius = c.search;
        m->AttackRadius = c.attack;
        m->walkingRadius = c.walk;
        // Walking, running and starting speeds all differ, so the value read back tells which
        // branch ran.
        m->WalkingSpeed = 0.75f;
        m->RunningSpeed = 1.5f;
        // A value that no gait sets. If it is still 9 after the frames, the attack branch left the
        // agent's speed alone.
        agent->speed = 9.0f;
        zw.world.run_frames(2);
        EXPECT_FLOAT_EQ(a->get_float("MoveAmount"), c.move);
        EXPECT_FLOAT_EQ(a->get_float("CrawlMoveAmount"), c.crawl_move);
        EXPECT_FLOAT_EQ(agent->speed, c.speed == 0 ? 1.5f : c.speed == 1 ? 0.75f : 9.0f);
        EXPECT_EQ(m->IsAttacking, c.speed == 2);
        // The zombie goes before the next case makes its own, so the cases do not share a world
        // with leftovers.
        engine::destroy(m->game_object());
        zw.world.run_frames(1);
    }
}

// A crawler attacks with the crawl clips; either kind may start again only after the
// attack's 3 seconds and then AttackDelay.
TEST_F(MoveTest, AttackKindFollowsCrawlingAndWaitsThreeSecondsPlusTheDelay) {
    for (bool crawling : {false, true}) {
        SCOPED_TRACE(crawling ? "crawling" : "upright");
        EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 1));
        auto* a = m->get_component<engine::Animator>();
        a->set_bool("IsRunner", false);
        a->set_bool("IsCrawling", crawling);
        // -1 lies outside the range an attack can choose, so the amount that still holds it
        // afterwards was never written.
        a->set_float("AttackAmount", -1.0f);
        a->set_float("CrawlAttackAmount", -1.0f);
        m->SearchRadius = 20.0f;
        m->AttackRadius = 20.0f;
        m->AttackDelay = 1.0f;
        zw.world.run_frames(2);
        ASSERT_TRUE(m->IsAttacking);
        const float amount = a->get_float(crawling ? "CrawlAttackAmount" : "AttackAmount");
        EXPECT_FLOAT_EQ(a->get_float(crawling ? "AttackAmount" : "CrawlAttackAmount"), -1.0f);
        EXPECT_GE(amount, 0.0f);
        EXPECT_LE(amount, crawling ? 1.0f : 2.0f);
        // The amount picks a clip and must be a whole number: 0, 1 or 2 upright, 0 or 1 crawling.
        // A fraction would blend two clips.
        EXPECT_EQ(amount, static_cast<float>(static_cast<int>(amount)));
        // Out of reach from now on, so no new attack hides the clearing.
        m->SearchRadius = 0.0f;
        m->AttackRadius = 0.0f;
        // Evaluated left to right in integers: 60 * 39 is 2340, divided by 10 gives 234 frames, or
        // 3.9 s. Writing 39 / 10 first would give 3 and check far too early.
        zw.world.run_frames(60 * 39 / 10);
        EXPECT_TRUE(m->IsAttacking) << "3.9 s in";
        // 13 more frames make 247, about 4.1 s. The flag must clear between the two checks, around
        // 3 s of attack plus the AttackDelay of 1 s.
        zw.world.run_frames(60 * 2 / 10 + 1);
        EXPECT_FALSE(m->IsAttacking) << "4.1 s in";
        engine::destroy(m->game_object());
        zw.world.run_frames(1);
    }
}

// A blow jolts the view down and, 0.1 s later, back up by the same amount.
TEST_F(MoveTest, BlowShakesTheViewAndSettlesBack) {
    player->add_component<playercontroller>();
    auto* look = player->add_component<playerrotate>();
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 2));
    zw.world.run_frames(2);
    const float before = look->rotationX;
    m->MeleeDamage();
    // Read before any frame runs, so the jolt has to happen inside MeleeDamage itself.
    EXPECT_LT(look->rotationX, before - 1.0f);
    // Half a second, well past the 0.1 s after which the view returns.
    zw.world.run_frames(30);
    // Compared with a tolerance, because taking an amount off a float and adding it back need not
    // restore the exact bits.
    EXPECT_NEAR(look->rotationX, before, 1e-3f);
}

// The throw and speed animation events, called by name as the clips call them.
TEST_F(MoveTest, ThrowEventsShowHideAndLaunchTheObjectAndSpeedEventSetsTheAgent) {
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 20));
    engine::GameObject* hand = engine::GameObject::create("HeldRock");
    hand->transform()->set_position(engine::Vec3(3, 2, 20));
    // Starts hidden, so the first event has something to change.
    hand->set_active(false);
    m->ThorwObj = hand;
    // The factory gives the rock a rigidbody, which the launch needs to carry a velocity.
    m->ThorwObjPrefab = engine::Prefab{"Rock", [] {
                                           engine::GameObject* go = engine::GameObject::create("Rock");
                                           go->add_component<engine::SphereCollider>();
                                           go->add_component<engine::Rigidbody>();
                                           return go;
                                       }};
    zw.world.run_frames(1);
    // The name is a string that the compiler cannot check against the method, so the result of the
    // call is asserted. Renaming the method without the clips fails here.
    ASSERT_TRUE(m->call("ThrowObjectEventActive"));
    EXPECT_TRUE(hand->active_self());
    ASSERT_TRUE(m->call("ThrowObjectEventDeactive"));
    EXPECT_FALSE(hand->active_self());
    engine::GameObject* rock = engine::find("Rock");
    ASSERT_NE(rock, nullptr);
    // No frame has run since the launch, so the rock must still be exactly where the hand is.
    EXPECT_EQ(rock->transform()->position(), engine::Vec3(3, 2, 20));
    zw.world.run_frames(2);
    const engine::Vec3 v = rock->get_component<engine::Rigidbody>()->velocity();
    EXPECT_GT(v.x, 0.0f);
    EXPECT_GT(v.z, 0.0f);
    // Passed as an integer and expected in the agent as the float 4, the conversion the event
    // relies on.
    ASSERT_TRUE(m->call("SetNavmeshSpeed", engine::MessageArg(4)));
    EXPECT_FLOAT_EQ(m->get_component<engine::NavMeshAgent>()->speed, 4.0f);
}

// Bats come out of ground boxes like the rest: the agent walks the mesh and the bat flies
// above it, at head height.
TEST_F(MoveTest, BatFromAGroundBoxFliesAfterThePlayer) {
    EnmyMovement_Script* m = zombie(engine::Vec3(0, 0, 12), "bat");
    // From 12 m to under 4 m in 4 s means at least 2 m/s on average.
    zw.world.run_frames(60 * 4);
    EXPECT_LT(dist(m), 4.0f);
    engine::GameObject* head = nullptr;
    // Looks through direct children only, so the bat's head must hang right under its root to be
    // found.
    for (engine::Transform* c : m->transform()->children())
        if (c->game_object()->compare_tag("ZombieHead")) head = c->game_object();
    ASSERT_NE(head, nullptr);
    EXPECT_GT(head->transform()->position().y, 1.2f) << "at head height";
}

// A zombie's walk depends on the world it is in, not on how many objects other worlds of
// the process made before: the same start gives the same path, frame for frame.
// Made after the zombies, so its update follows theirs in a frame: it sees the requests
// they just made, before the crowd takes them up.
struct PathRequestCounter : engine::Behaviour {
    // Plain pointers, so the zombies must live as long as the counter keeps updating.
    std::vector<engine::NavMeshAgent*> agents;
    int most_in_a_frame = 0;
    // Counts the requests open at this moment and keeps the highest count, so one crowded frame is
    // remembered however quiet the others are.
    void update() override {
        int n = 0;
        for (auto* a : agents) n += a->path_pending() ? 1 : 0;
        most_in_a_frame = std::max(most_in_a_frame, n);
    }
};

TEST_F(MoveTest, ZombiesOfOneWaveTakeTheirFreshPathsOnDifferentFrames) {
    // Twelve zombies appear on one frame 20 m out and walk at a player who stands still,
    // so after their first path only the periodic fresh one is asked for.
    std::vector<engine::NavMeshAgent*> agents;
    for (int i = 0; i < 12; ++i) {
        // Spreads the zombies evenly on a circle: i = 3 gives a quarter turn, which is the point
        // (0, 0, 20).
        const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
        EnmyMovement_Script* m = zombie(engine::Vec3(20.0f * std::cos(a), 0, 20.0f * std::sin(a)));
        m->get_component<engine::Animator>()->set_bool("IsRunner", false);
        agents.push_back(m->get_component<engine::NavMeshAgent>());
    }
    // All twelve ask for their first path at about the same time. The counter is made after this,
    // so that burst does not count.
    zw.world.run_frames(2);  // the first paths
    auto* counter = engine::GameObject::create("Counter")->add_component<PathRequestCounter>();
    counter->agents = agents;
    zw.world.run_frames(90);
    // Without this check, no requests at all would also pass the limit below. Twelve zombies in
    // step would give 12 on one frame.
    EXPECT_GT(counter->most_in_a_frame, 0) << "no fresh paths seen";
    EXPECT_LE(counter->most_in_a_frame, 3) << "fresh paths bunch on one frame";
}

TEST(MoveDeterminism, SameStartWalksTheSamePathWhateverCameBefore) {
    // Builds a whole world, walks two zombies through it and returns their positions as plain
    // values. The world ends with the call, so the three runs follow one another in the same
    // process.
    auto walk = [](int objects_before) {
        ZombieWorld zw;
        // These objects do nothing but use up creations before the zombies are made, which would
        // shift behaviour tied to such a count.
        for (int i = 0; i < objects_before; ++i) engine::GameObject::create("Filler");
        engine::GameObject* ground = engine::GameObject::create("Ground");
        ground->transform()->set_position(engine::Vec3(0, -0.5f, 0));
        ground->add_component<engine::BoxCollider>()->set_size(engine::Vec3(80, 1, 80));
        // A wall to go round, so that a fresh path is not just the straight line again.
        engine::GameObject* wall = engine::GameObject::create("Wall");
        // The wall covers x from -3.5 to 5.5 and z from 7.5 to 8.5. The straight lines from both
        // starts to the player cross it, at about x = -1.7 and x = 2 for z = 8, so both zombies
        // must go round.
        wall->transform()->set_position(engine::Vec3(1, 1, 8));
        wall->add_component<engine::BoxCollider>()->set_size(engine::Vec3(9, 2, 1));
        zw.world.system<engine::NavSystem>().rebuild();
        engine::GameObject* player = engine::GameObject::create("Player");
        player->set_layer(game::layers::kPlayer);
        player->transform()->set_position(engine::Vec3(0, 1, 0));
        player->add_component<engine::CapsuleCollider>();
        player->add_component<engine::Rigidbody>()->set_is_kinematic(true);
        player->add_component<Player_manager_script>();
        zw.world.run_frames(1);
        std::vector<engine::Vec3> path;
        for (engine::Vec3 at : {engine::Vec3(-3, 0, 14), engine::Vec3(4, 0, 16)}) {
            auto* z = engine::instantiate(content::zombie_prefab("homeless"), at, engine::math::identity());
            z->get_component<engine::Animator>()->set_bool("IsRunner", false);
        }
        for (int f = 0; f < 60 * 6; ++f) {
            // The player edges sideways, less than a re-path distance between two fresh paths.
            player->transform()->set_position(engine::Vec3(0.01f * static_cast<float>(f), 1, 0));
            zw.world.run_frames(1);
            // Adds both zombies' positions after each frame, 720 samples over 360 frames. The
            // order in which the world returns them is therefore part of what must repeat.
            for (auto* m : zw.world.find_objects_of_type<EnmyMovement_Script>()) path.push_back(m->transform()->position());
        }
        return path;
    };
    const std::vector<engine::Vec3> a = walk(0), b = walk(7), c = walk(22);
    // The sizes come first, since the loop indexes all three runs by the length of one.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Exact equality, with no tolerance, and an assert so that the report names the first
        // sample where the runs part.
        ASSERT_EQ(a[i], b[i]) << "sample " << i;
        ASSERT_EQ(a[i], c[i]) << "sample " << i;
    }
}

}  // namespace
