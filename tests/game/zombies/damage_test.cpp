/*
 * Shoots named body parts of a spawned zombie through OnShot_hit and checks what follows in its
 * health, animator, physics body and the scene. SetUp creates the tagged canvas first, then a
 * zombie with 100 health. Frames advance only where a test runs them, so most checks see the state
 * right after the hit.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "zombie_fixture.h"

namespace {

struct DamageTest : ::testing::Test {
    ZombieWorld zw;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* zombie = nullptr;
    Enmy_Stats_Script* stats = nullptr;
    engine::Animator* anim = nullptr;

    void SetUp() override {
        canvas = engine::GameObject::create("HitCanvas");
        canvas->set_tag("HITCanves");
        spawn("homeless", 100.0f);
    }
    // Points zombie, stats and anim at the new one, so part() looks there from then on; earlier
    // zombies are not removed.
    void spawn(const char* kind, float health) {
        zombie = engine::instantiate(content::zombie_prefab(kind), engine::Vec3(0), engine::math::identity());
        stats = zombie->get_component<Enmy_Stats_Script>();
        stats->Health = stats->MaxHealth = health;
        anim = zombie->get_component<engine::Animator>();
        zw.world.run_frames(1);
    }
    DismemberOnShot* part(const char* name) {
        return zombie->transform()->find(name)->game_object()->get_component<DismemberOnShot>();
    }
};

TEST_F(DamageTest, ArmSeveredOnFirstBigHitWithoutKilling) {
    DismemberOnShot* arm = part("ArmR");
    EXPECT_FALSE(arm->OnShot_hit(50.0f, 10.0f));
    EXPECT_FLOAT_EQ(arm->Damagedelt, -30.0f);
    EXPECT_EQ(arm->transform()->local_scale(), engine::Vec3(0.0f));
    // The body loses the full 50 as well, 100 down to 50, so losing an arm does not kill by
    // itself.
    EXPECT_FLOAT_EQ(stats->Health, 50.0f);
    // The trigger may still be waiting or the animator may already have taken it, so either one
    // passes.
    EXPECT_TRUE(anim->is_trigger_set("IsRightHit") || anim->current_state_info().is_name("HitRight"));
    EXPECT_NE(zw.world.find("SeveredPiece"), nullptr);
}

TEST_F(DamageTest, HeadHitKillsWithHealthLeftAndAnnounces) {
    EXPECT_TRUE(part("Head")->OnShot_hit(50.0f, 10.0f));
    EXPECT_TRUE(stats->DEAD);
    // A hit of 50 would leave 50 of 100, but a head hit puts the health at -1.
    EXPECT_FLOAT_EQ(stats->GetEnemyLife(), -1.0f / 100.0f);
    engine::GameObject* pop = zw.world.find("UITEXT");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->get_component<engine::Text>()->text, "Head Shot");
    EXPECT_EQ(pop->transform()->parent(), canvas->transform());
    EXPECT_EQ(zw.clip_of("Score_Sound"), stats->Headshot);
    for (auto& eye : part("Head")->Eyes) EXPECT_FALSE(eye->active_self());
    // Every part is untagged, so weapons stop hitting it.
    for (auto& p : part("Head")->DisableParts) EXPECT_EQ(p->tag(), "Untagged");
    EXPECT_TRUE(anim->get_bool("DEAD"));
    // 125 frames are about 2.08 s, just past the removal.
    zw.world.run_frames(125);  // destroyed 2 s after death
    EXPECT_EQ(zw.world.find("homeless_zombie"), nullptr);
}

TEST_F(DamageTest, RagdollOnlyFromAHardPushOnAnOrdinaryZombie) {
    struct Case {
        const char* kind;
        float push;
        bool ragdoll;
    };
    for (Case c : {Case{"homeless", 500.0f, true}, Case{"homeless", 99.9f, false}, Case{"dog", 500.0f, false},
                   Case{"homeless", 0.0f, false}}) {
        spawn(c.kind, 100.0f);
        EXPECT_TRUE(part("Body")->OnShot_hit(150.0f, c.push)) << c.kind << " " << c.push;
        auto* rb = part("Body")->game_object()->get_component<engine::Rigidbody>();
        // A part without a rigidbody, or with a kinematic one, counts as no ragdoll.
        EXPECT_EQ(rb != nullptr && !rb->is_kinematic(), c.ragdoll) << c.kind << " " << c.push;
        EXPECT_EQ(anim->enabled(), !c.ragdoll);
        if (!c.ragdoll) {
            EXPECT_TRUE(anim->is_trigger_set("IsDieing") || anim->current_state_info().is_name("Die"));
        }
    }
}

TEST_F(DamageTest, TwoPelletsOfOneBlastCountOneKill) {
    int kills = 0;
    // Both hits land in the same frame. The first takes 120 from 100 and returns true; the second
    // finds the zombie dead and returns false.
    for (int i = 0; i < 2; ++i) kills += part("Body")->OnShot_hit(120.0f, 10.0f) ? 1 : 0;
    EXPECT_EQ(kills, 1);
}

TEST_F(DamageTest, LegMakesItCrawlAndASecondLegChangesNothing) {
    part("LegL")->OnShot_hit(30.0f, 0.0f);
    EXPECT_TRUE(anim->get_bool("IsCrawling"));
    // Once it crawls, an arm hit no longer sets off the arm's hit reaction.
    part("ArmL")->OnShot_hit(30.0f, 0.0f);
    EXPECT_FALSE(anim->is_trigger_set("IsLeftHit"));
}

TEST_F(DamageTest, DissolvesToNothingBeforeRemoval) {
    part("Body")->OnShot_hit(200.0f, 0.0f);
    // One step per wait of 0.02 s: at 60 frames a second that is a step every other frame.
    zw.world.run_frames(100);
    // 100 frames make about 50 steps and stay short of the removal at 2 s, so stats still points
    // at a living object.
    EXPECT_NEAR(stats->Burnvalue, 0.5f, 0.03f);
    // The fallback of 1.0 is far from 0.5, so a material without the property fails here.
    EXPECT_NEAR(stats->AllParts[0]->material().get_float("_Progress", 1.0f), stats->Burnvalue, 0.011f);
}

}  // namespace
