// The player's body: movement rules, crouching, falls, damage feedback, the health
// display and the heal-kit hint.

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/character_controller.h"
#include "engine/ui/graphic.h"
#include "game/mission/Score_Script.h"
#include "game/player/DI_System.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/player/weaponselector.h"
#include "player_fixture.h"

using namespace engine;
using player_test::PlayerWorld;

namespace {

class Controller : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        floor();
        own_all_guns(11);  // the knife: no magazine to get in the way
        r = rig();
        pc = r.controller;
        // The rig starts slightly above the floor; these frames let it settle before anything is
        // measured.
        frames(10);
    }
    float z() const { return r.root->transform()->position().z; }
    content::PlayerRig r;
    playercontroller* pc = nullptr;
};

TEST_F(Controller, AnyStickDeflectionWalksAtFullSpeedAndRun2RunsForward) {
    const float z0 = z();
    // If speed followed the stick, 0.05 would cover only a twentieth of normalspeed in this
    // second.
    axis("Vertical", 0.05f);
    seconds(1.0f);
    EXPECT_NEAR(z() - z0, pc->normalspeed, 0.5f) << "a small deflection is a unit direction";
    EXPECT_FALSE(pc->running);

    axis("Vertical", 0.0f);
    hold("Run2");
    const float z1 = z();
    seconds(1.0f);
    EXPECT_TRUE(pc->running);
    EXPECT_NEAR(z() - z1, pc->runspeed, 1.0f) << "Run2 alone runs straight forward";
}

TEST_F(Controller, FireBlocksEveryRunRule) {
    // Run1 and Run2 are tried with the stick at rest, the isRun flag with the stick fully forward
    // and no button held.
    struct Case {
        const char* name;
        const char* button;  // held
        bool isRun;
        float vertical;
    } cases[] = {{"Run1", "Run1", false, 0.0f}, {"isRun", nullptr, true, 1.0f}, {"Run2", "Run2", false, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc->isRun = c.isRun;
        if (c.button) hold(c.button);
        axis("Vertical", c.vertical);
        // Running is confirmed first, so that the stop seen after Fire1 can only come from the
        // trigger.
        seconds(0.5f);
        EXPECT_TRUE(pc->running) << "the rule runs without the trigger";
        hold("Fire1");
        frames(3);
        EXPECT_FALSE(pc->running);
        EXPECT_EQ(pc->speed, pc->normalspeed);
        let_go("Fire1");
        if (c.button) let_go(c.button);
        // All inputs and the flag are put back, or one case's rule would keep the player running
        // in the next.
        axis("Vertical", 0.0f);
        pc->isRun = false;
        frames(3);
    }
}

TEST_F(Controller, CrouchNeedsRoomAboveBothWays) {
    tap("Crouch");
    frames(2);
    ASSERT_TRUE(pc->crouching);
    // The crouching flag flips before the body has changed size, so the height gets two more
    // frames. The same wait follows when standing up.
    frames(2);
    EXPECT_FLOAT_EQ(pc->controller->height(), pc->crouchHeight);
    EXPECT_FALSE(pc->canclimb);
    axis("Vertical", 1.0f);
    hold("Run1");
    frames(3);
    EXPECT_EQ(pc->speed, pc->crouchspeed) << "no run rule applies while crouched";
    let_go("Run1");
    axis("Vertical", 0.0f);

    Vec3 p = r.root->transform()->position();
    // The slab is 0.2 thick around y = 1.6, so its underside is at 1.5, low enough to stop the
    // player from standing. It is centred on the player's present position because the walk above
    // has moved it.
    GameObject* ceiling = box("Ceiling", Vec3(p.x, 1.6f, p.z), Vec3(4.0f, 0.2f, 4.0f));
    frames(2);
    tap("Crouch");
    frames(3);
    EXPECT_TRUE(pc->crouching) << "a low ceiling keeps the player down";

    w().destroy(ceiling);
    frames(2);
    tap("Crouch");
    frames(3);
    EXPECT_FALSE(pc->crouching);
    frames(2);
    EXPECT_FLOAT_EQ(pc->controller->height(), pc->normalHeight);
}

TEST_F(Controller, LongFallHurtsThroughDamage) {
    // Without this, health would grow back after the landing and blur the loss being measured.
    pc->regen = 0.0f;
    pc->falldamage = 5.0f;
    r.root->transform()->set_position(Vec3(0.0f, 60.0f, 0.0f));
    // The jump to y = 60 is written to the transform only; the sync passes it to physics before
    // the next step moves the body.
    Physics::sync_transforms();
    seconds(4.0f);
    ASSERT_TRUE(pc->controller->is_grounded());
    const float lost = pc->maxhitpoints - pc->hitpoints;
    // The limits treat the loss as twice the air time times falldamage. The fall must last longer
    // than falltreshold but less than the 4 seconds run here, so with falldamage at 5 the loss
    // stays under 2 x 4 x 5 = 40.
    EXPECT_GT(lost, 2.0f * pc->falltreshold * pc->falldamage) << "more than falltreshold seconds in the air";
    EXPECT_LT(lost, 2.0f * 4.0f * pc->falldamage);
}

TEST_F(Controller, DamageWhileFootstepsPlayIsSilent) {
    // Five seconds is long enough for the footsteps to be still sounding when the first blow lands
    // after half a second.
    pc->walkloop = player_test::test_clip("walk", 5.0f);
    pc->myAudioSource->clip = pc->walkloop;
    pc->regen = 0.0f;
    auto* score = GameObject::create("GameManager")->add_component<Score_Script>();
    frames(1);
    score->killStreakCheck = 4;
    GameObject* zombie = GameObject::create("Attacker");
    zombie->transform()->set_position(r.root->transform()->position() + Vec3(0, 1, -5));  // behind

    axis("Vertical", 1.0f);
    seconds(0.5f);
    ASSERT_TRUE(pc->myAudioSource->is_playing());
    const float full = pc->hitpoints;
    // While the footsteps sound, a blow takes health and does nothing else: no hit trigger, no
    // indicator, and the streak stays at 4.
    pc->Damage(50.0f, zombie->transform());
    EXPECT_FLOAT_EQ(pc->hitpoints, full - 50.0f);
    EXPECT_FALSE(pc->damageScreen->is_trigger_set("isHit"));
    EXPECT_TRUE(r.indicators->Indicators.empty());
    EXPECT_EQ(score->killStreakCheck, 4) << "the kill streak goes on";

    // With the stick at rest the footsteps stop, and the same blow now brings all the feedback.
    axis("Vertical", 0.0f);
    seconds(0.5f);
    ASSERT_FALSE(pc->myAudioSource->is_playing());
    pc->Damage(50.0f, zombie->transform());
    EXPECT_FLOAT_EQ(pc->hitpoints, full - 100.0f);
    EXPECT_TRUE(pc->damageScreen->is_trigger_set("isHit"));
    EXPECT_EQ(r.indicators->Indicators.size(), 1u);
    EXPECT_EQ(score->killStreakCheck, 0) << "a painful hit ends the streak";

    // No frame may run after this line, as an update with no health left would remove the player.
    // The call also shows that an attacker may be null.
    pc->hitpoints = -1.0f;
    pc->Damage(10.0f, nullptr);
    EXPECT_FLOAT_EQ(pc->hitpoints, -11.0f) << "below zero health keeps falling, without feedback";
}

TEST(HealthText, RoundsHalvesToEven) {
    struct Case {
        float hp;
        const char* shown;
    } cases[] = {{1000, "100"}, {5, "0"}, {15, "2"}, {25, "2"}, {35, "4"}, {999, "100"}, {-3, "0"}, {-20, "0"}};
    for (const Case& c : cases) {
        char buf[24];
        playercontroller::format_health(c.hp, buf, sizeof buf);
        EXPECT_STREQ(buf, c.shown) << c.hp;
    }
}

TEST_F(Controller, HealthShownOnTextAndBar) {
    pc->regen = 0.0f;
    pc->maxhitpoints = 1000.0f;  // the bar is a share of full health, the text a tenth of health
    // The text gets 15.5, which rounds to the even 16; the bar gets 155 / 1000 = 0.155.
    pc->hitpoints = 155.0f;
    frames(1);
    EXPECT_EQ(pc->healthtext->text, "16");
    EXPECT_FLOAT_EQ(pc->healthBar->fill_amount(), 0.155f);
}

TEST_F(Controller, HealKitHintOncePerProfileStrictlyBetween30And50Percent) {
    pc->regen = 0.0f;
    pc->maxhitpoints = 1000.0f;
    game::profile::set_int(game::profile::kHaveHealthKit, 1);
    GameObject* hint = pc->insulinTutorial[0].get();
    // Exactly 50 and exactly 30 percent lie outside the range. They are tried first because the
    // hint shows only once, and the 400 tried after them would use it up.
    for (float hp : {500.0f, 300.0f}) {
        pc->hitpoints = hp;
        frames(2);
        EXPECT_FALSE(hint->active_self()) << hp;
    }
    pc->hitpoints = 400.0f;
    frames(1);
    EXPECT_TRUE(hint->active_self());
    EXPECT_EQ(game::profile::get_int(game::profile::kInsulinTutorial), 1);
    // Health is still at 400, so only the mark saved in the profile keeps the hint from coming
    // back.
    hint->set_active(false);
    frames(5);
    EXPECT_FALSE(hint->active_self()) << "once per profile";
}

TEST_F(Controller, ZeroHealthEndsThePlayer) {
    auto* score = GameObject::create("GameManager")->add_component<Score_Script>();
    frames(1);
    // The Ref turns false once the object is destroyed, while the plain pointer in the rig would
    // be left dangling.
    Ref<GameObject> root = r.root;
    pc->hitpoints = 0.0f;
    frames(1);
    EXPECT_FALSE(root) << "the player object is removed";
    EXPECT_TRUE(score->GameEnd) << "the score hears of the death";
    EXPECT_NE(w().find("DeathCamera"), nullptr);
}

TEST_F(Controller, LadderClimbsHidesTheWeaponAndFreezesTheYaw) {
    // Ten units up, the player is clear of the floor, so the ladder rules are tested without
    // ground contact.
    r.root->transform()->set_position(Vec3(0.0f, 10.0f, 0.0f));
    Physics::sync_transforms();
    pc->climbladder = true;
    pc->climbdirection = Vec3(0, 1, 0);
    // The ladder point is level with the player and one unit ahead, so the pull shows as movement
    // along z, apart from the climb along y.
    pc->ladderposition = Vec3(0.0f, 10.0f, 1.0f);
    frames(2);
    ASSERT_FALSE(pc->controller->is_grounded());
    const float y0 = r.root->transform()->position().y;
    axis("Vertical", 1.0f);
    seconds(1.0f);
    EXPECT_TRUE(r.selector->hideweapons);
    EXPECT_TRUE(r.look->climbing);
    // Time on the ladder must not count as falling, or stepping off would hurt like a long drop.
    EXPECT_FLOAT_EQ(pc->airTime, 0.0f);
    // Forward input climbs; the pull towards the ladder point (here level with the start)
    // holds the player near it.
    EXPECT_GT(r.root->transform()->position().y - y0, 0.3f);
    EXPECT_GT(r.root->transform()->position().z, 0.5f) << "pulled towards the ladder";

    // Losing canclimb ends the climb within a frame, although climbladder is still set: the weapon
    // shows again and the yaw is free.
    pc->canclimb = false;  // a reload in progress
    frames(1);
    EXPECT_FALSE(r.selector->hideweapons);
    EXPECT_FALSE(r.look->climbing);
}

}  // namespace
