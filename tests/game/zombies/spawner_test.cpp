/*
 * Runs the wave spawner with recording templates instead of full zombies and checks what comes
 * out, in which order, when and from which box. A test builds an inactive spawner, adjusts its
 * fields, activates it and steps frames; each template notes its name as it is instantiated, so
 * the list of names is the spawn order. Later waves are started by hand with StartNextWave. The
 * final test covers the separate detector that collects nearby spawn points.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "game/common/layers_and_tags.h"
#include "game/zombies/EnemySpawningPointDetector.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/ZombieSpawnBOX_Script.h"
#include "game/zombies/Zombie_Spawner.h"
#include "zombie_fixture.h"

namespace {

// Templates that record what was made, in order; each has stats and the real controller.
struct Recorder {
    std::vector<std::string> made;
    std::vector<float> health;
    // The lambda keeps a copy of the name, since the parameter is a reference that may be gone
    // when the template runs, but it points back to this recorder, which must outlive every
    // template made from it.
    engine::Prefab kind(const std::string& name) {
        return engine::Prefab{name, [this, name] {
                                  engine::GameObject* go = engine::GameObject::create(name);
                                  auto* a = go->add_component<engine::Animator>();
                                  a->set_controller(content::zombie_controller(content::zombie_kinds().get("homeless")));
                                  go->add_component<Enmy_Stats_Script>()->Anim = a;
                                  made.push_back(name);
                                  return go;
                              }};
    }
};

struct SpawnerTest : ::testing::Test {
    ZombieWorld zw;
    Recorder rec;
    // Builds a spawner on an inactive object, so nothing starts until activate() and a test can
    // still change any field. Without dog_tmpl the dog and bat templates stay empty while their
    // quotas still count. The delay of 0.1 s lets a small wave finish in a few seconds.
    Zombie_Spawner* make(int homeless, int mech, int dogs, int bats, bool boss = false, bool dog_tmpl = true,
                         std::vector<content::SpawnBoxKind> boxes = {content::SpawnBoxKind::Ground}) {
        engine::GameObject* go = engine::GameObject::create("Spawner");
        go->set_active(false);
        auto* s = go->add_component<Zombie_Spawner>();
        s->HomelessZombies = rec.kind("homeless");
        s->MechZombies = rec.kind("mech");
        if (dog_tmpl) s->DogZombies = rec.kind("dog");
        if (dog_tmpl) s->BatZombies = rec.kind("bat");
        s->NumberOfHomelessZombies = homeless;
        s->NumberOfMechZombies = mech;
        s->NumberOfDogZombies = dogs;
        s->NumberOfBatZombies = bats;
        s->HomelessZombiesHealth = 100;
        s->MechZombiesHealth = 150;
        s->DogZombiesHealth = 60;
        s->BatZombiesHealth = 40;
        s->EnemySpwaneDelay = 0.1f;
        s->IsBossFight = boss;
        for (auto k : boxes) s->ZombieBOXs.emplace_back(content::spawn_box(engine::Vec3(0), k));
        return s;
    }
    // Starts the first wave. The totals can be read straight after this call, before any frame.
    void activate(Zombie_Spawner* s) { s->game_object()->set_active(true); }
};

TEST_F(SpawnerTest, WaveOrderInterleavesDogsAndBatsAndSizesTheMission) {
    Zombie_Spawner* s = make(4, 4, 2, 1);
    activate(s);
    // 4 + 4 + 2 + 1 = 11 zombies in a wave, and three waves make the limit of 33. A boss fight has
    // a single wave, so its limit below is 11.
    EXPECT_EQ(s->TotalEnemyPerWave, 11);
    EXPECT_EQ(s->TotalEnemyLimit, 33);
    zw.world.run_frames(300);
    // Without the dogs and the bat, the list alternates strictly between mech and homeless,
    // starting with mech. The extras are slipped in near the front and do not disturb that
    // alternation.
    const std::vector<std::string> want = {"mech", "dog",  "bat",  "homeless", "dog",     "mech",
                                           "homeless", "mech", "homeless", "mech", "homeless"};
    EXPECT_EQ(rec.made, want);
    EXPECT_EQ(s->Enemycounter, 11);

    Zombie_Spawner* boss = make(4, 4, 2, 1, true);
    activate(boss);
    EXPECT_EQ(boss->TotalEnemyLimit, 11);
}

TEST_F(SpawnerTest, SpawnedZombiesTakeTheKindsHealth) {
    Zombie_Spawner* s = make(1, 1, 0, 0);
    activate(s);
    zw.world.run_frames(60);
    auto stats = zw.world.find_objects_of_type<Enmy_Stats_Script>();
    // Asserted first because the checks below index the list.
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_FLOAT_EQ(stats[0]->MaxHealth, 150.0f);  // the first is a mech zombie
    EXPECT_FLOAT_EQ(stats[1]->Health, 100.0f);
}

TEST_F(SpawnerTest, OffsetCountsOnlyInTheFirstWave) {
    Zombie_Spawner* s = make(5, 5, 0, 0);
    s->OffsetZombies = 3;
    activate(s);
    zw.world.run_frames(200);
    // 10 - 3 = 7. The second wave is full again, so the total becomes 7 + 10 = 17, and the offset
    // has been used up to 0.
    EXPECT_EQ(rec.made.size(), 7u);
    s->StartNextWave();
    zw.world.run_frames(200);
    EXPECT_EQ(rec.made.size(), 17u);
    EXPECT_EQ(s->OffsetZombies, 0);
}

TEST_F(SpawnerTest, StartDelayOnlyBeforeTheFirstWaveResetDelayBeforeEvery) {
    Zombie_Spawner* s = make(1, 0, 0, 0);
    s->StartSpwaneDelay = 2.0f;
    s->ReseterSpwaneDelay = 1.0f;
    activate(s);
    // The two delays add up to 3 s before the first wave. Nothing may be out at 2.83 s, and one
    // zombie must be out after 190 frames, about 3.17 s.
    zw.world.run_frames(170);  // 2.83 s
    EXPECT_TRUE(rec.made.empty());
    zw.world.run_frames(20);
    EXPECT_EQ(rec.made.size(), 1u);
    EXPECT_FLOAT_EQ(s->StartSpwaneDelay, 0.0f);
    s->StartNextWave();
    // The second wave waits for the 1 s reset delay alone: nothing new after 50 frames, about 0.83
    // s.
    zw.world.run_frames(50);
    EXPECT_EQ(rec.made.size(), 1u);
    zw.world.run_frames(20);  // 1.17 s after the new wave
    EXPECT_EQ(rec.made.size(), 2u);
}

TEST_F(SpawnerTest, ZeroQuotaSpawnsNothing) {
    Zombie_Spawner* s = make(0, 0, 0, 0);
    activate(s);
    zw.world.run_frames(60);
    // A wave of nobody must not let even a first zombie through.
    EXPECT_TRUE(rec.made.empty());
    EXPECT_EQ(s->TotalEnemyPerWave, 0);
}

TEST_F(SpawnerTest, ExtrasWithoutTemplatesAreFilledWithRankAndFile) {
    Zombie_Spawner* s = make(1, 1, 2, 1, false, false);
    activate(s);
    zw.world.run_frames(120);
    // The wave keeps its size of 1 + 1 + 2 + 1 = 5. The three places meant for dogs and a bat go
    // to the usual alternation of mech and homeless.
    EXPECT_EQ(rec.made, (std::vector<std::string>{"mech", "homeless", "mech", "homeless", "mech"}));
}

// A counted zombie that never appears could never be killed, so the wave could never end.
TEST_F(SpawnerTest, AMissingRankAndFileTemplateIsReplacedByTheOtherKind) {
    struct Case {
        bool homeless, mech;
        std::vector<std::string> made;
        // Text that must appear in the log; it also names the case in a failure.
        const char* logged;
    };
    const Case cases[] = {
        {true, false, {"homeless", "homeless", "homeless"}, "no mech zombie template"},
        {false, true, {"mech", "mech", "mech"}, "no homeless zombie template"},
        {false, false, {}, "no homeless or mech zombie template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // Names and log carry over between cases in the same world, so both are emptied before
        // counting.
        rec.made.clear();
        zw.log.clear();
        Zombie_Spawner* s = make(2, 1, 0, 0);
        // Emptied before activation, so the spawner never sees a usable template of that kind.
        if (!c.homeless) s->HomelessZombies = {};
        if (!c.mech) s->MechZombies = {};
        activate(s);
        zw.world.run_frames(60);
        EXPECT_EQ(rec.made, c.made);
        // The counter reaches 3 even in the last case, where nothing is made, so the spawning
        // still comes to an end.
        EXPECT_EQ(s->Enemycounter, 3);
        EXPECT_EQ(zw.log.count(c.logged), 1) << "said once, not per zombie";
        engine::destroy(s->game_object());
        zw.world.run_frames(1);
    }
}

TEST_F(SpawnerTest, NoGroundBoxSkipsExtrasInsteadOfLooping) {
    // The two dogs have templates but no box they may use. Their places go to rank and file, which
    // keeps the wave at four, and the log says so once for both dogs.
    Zombie_Spawner* s = make(1, 1, 2, 0, false, true, {content::SpawnBoxKind::Ceiling});
    activate(s);
    zw.world.run_frames(120);
    EXPECT_EQ(rec.made, (std::vector<std::string>{"mech", "homeless", "mech", "homeless"}));
    EXPECT_EQ(zw.log.count("no ground spawn box"), 1);
}

TEST_F(SpawnerTest, EntryAnimationFollowsTheBox) {
    Zombie_Spawner* s = make(1, 0, 0, 0, false, true, {content::SpawnBoxKind::Ceiling});
    activate(s);
    zw.world.run_frames(5);
    // The quota asks for one homeless zombie and no mech, yet the one that appears is a mech: the
    // two counts set how many come out, and the alternation starts with mech.
    auto* a = zw.world.find("mech")->get_component<engine::Animator>();
    EXPECT_TRUE(a->get_bool("CommingFromCelling"));
    // A zombie that enters from the ceiling must not be a runner.
    EXPECT_FALSE(a->get_bool("IsRunner"));
}

// Rank and file come out of any box with the box's entry; dogs and bats only out of ground
// boxes, each announced in the log.
TEST_F(SpawnerTest, ExtrasUseGroundBoxesAndEntriesFollowTheBoxKind) {
    Zombie_Spawner* s = make(3, 3, 2, 1, false, true, {});
    // Three different places, so a position tells which box was used. The recording templates have
    // no movement component, so a zombie is still where it came out when the check runs.
    const engine::Vec3 ceiling(10, 4, 0), under(-10, -1, 0), ground(0, 0, 10);
    s->ZombieBOXs.emplace_back(content::spawn_box(ceiling, content::SpawnBoxKind::Ceiling));
    s->ZombieBOXs.emplace_back(content::spawn_box(under, content::SpawnBoxKind::UnderGround));
    s->ZombieBOXs.emplace_back(content::spawn_box(ground, content::SpawnBoxKind::Ground));
    activate(s);
    zw.world.run_frames(300);
    ASSERT_EQ(rec.made.size(), 9u);
    int entries = 0;
    // Bats are announced with the same text as dogs.
    EXPECT_EQ(zw.log.count("Deploying Zombie Dog"), 3) << "two dogs and a bat";
    for (auto* z : zw.world.find_objects_of_type<Enmy_Stats_Script>()) {
        const std::string kind = z->game_object()->name();
        const engine::Vec3 at = z->transform()->position();
        auto* a = z->get_component<engine::Animator>();
        SCOPED_TRACE(kind);
        if (kind == "dog" || kind == "bat") {
            EXPECT_EQ(at, ground);
            // Extras have no entry flags to compare, just their place.
            continue;
        }
        EXPECT_EQ(a->get_bool("CommingFromCelling"), at == ceiling);
        EXPECT_EQ(a->get_bool("CommingFromUnderGround"), at == under);
        if (at != ground) {
            EXPECT_FALSE(a->get_bool("IsRunner"));
            ++entries;
        }
    }
    // Which box a zombie gets is drawn. If all of them came from the ground box, the checks inside
    // the branch above would never have run.
    EXPECT_GT(entries, 0) << "the draw put no zombie in a ceiling or under the ground";
}

// Once, at its first frame: colliders on the detector's layer within its radius.
TEST(SpawningPointDetector, CollectsLayerObjectsWithinItsRadiusOnce) {
    ZombieWorld zw;
    auto box = [](const char* name, engine::Vec3 at, int layer) {
        engine::GameObject* go = engine::GameObject::create(name);
        go->set_layer(layer);
        go->transform()->set_position(at);
        go->add_component<engine::BoxCollider>();
        return go;
    };
    // The detector stands at the origin with a radius of 50. Near at 30 is inside, Far at 60 is
    // outside, and OtherLayer is close enough but on the wrong layer.
    engine::GameObject* near = box("Near", engine::Vec3(0, 0, 30), game::layers::kSpawnDetected);
    box("Far", engine::Vec3(0, 0, 60), game::layers::kSpawnDetected);
    box("OtherLayer", engine::Vec3(0, 0, 5), 0);
    auto* d = engine::GameObject::create("Detector")->add_component<EnemySpawningPointDetector>();
    EXPECT_FLOAT_EQ(d->radius, 50.0f);
    zw.world.run_frames(2);
    ASSERT_EQ(d->GetEnemiesSpawningPoints().size(), 1u);
    EXPECT_EQ(d->GetEnemiesSpawningPoints()[0].get(), near);
    // On the right layer and just 1 m away, so if the detector searched again it would be found
    // and the count would rise to 2.
    box("Later", engine::Vec3(0, 0, 1), game::layers::kSpawnDetected);
    zw.world.run_frames(2);
    EXPECT_EQ(d->GetEnemiesSpawningPoints().size(), 1u);
}

}  // namespace
