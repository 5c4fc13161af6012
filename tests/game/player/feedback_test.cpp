// Healing, thrown objects, side scratches and damage-direction markers.

#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/common/layers_and_tags.h"
#include "game/player/DI_System.h"
#include "game/player/DamageIndicator.h"
#include "game/player/DamageSide_Script.h"
#include "game/player/Health_up_script.h"
#include "game/player/Thrown_obj_Script.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "player_fixture.h"

using namespace engine;
using player_test::PlayerWorld;

namespace {

// Presses the button as a finger at its centre would: "" when it clicked, else why not.
std::string finger(engine::Button* b) {
    return b ? engine::World::current().system<engine::UiSystem>().finger_click(*b) : "no button";
}


class Feedback : public PlayerWorld {
protected:
    // The kit count is stored before the rig is built so that the heal script starts with it.
    // Regeneration is switched off so that hitpoints change only through the hits and heals under
    // test and can be compared exactly.
    void start(int heals = 3) {
        game::profile::set_int(game::profile::kPlayerHeals, heals);
        floor();
        own_all_guns(11);
        r = rig();
        pc = r.controller;
        pc->regen = 0.0f;
        frames(3);
    }
    int count_named(const std::string& name) const {
        int n = 0;
        // Destroyed objects can stay in the list until the engine removes them, so those already
        // marked are not counted.
        for (auto& o : World::current().objects())
            if (o->name() == name && !o->destroy_pending()) ++n;
        return n;
    }
    // The offset is in world axes, not the player's own, so turning the player changes the side
    // the attacker is on.
    GameObject* attacker(Vec3 offset) {
        GameObject* z = GameObject::create("Attacker");
        z->transform()->set_position(r.root->transform()->position() + offset);
        return z;
    }
    content::PlayerRig r;
    playercontroller* pc = nullptr;
};

TEST_F(Feedback, HealRefusedAtFullHealthWithoutKitsAndDuringAHeal) {
    start(1);
    Health_up_script* kit = r.heal;
    ASSERT_EQ(kit->HealCount, 1);
    // The empty string says the click reached the button; the refusal at full health comes from
    // the kit, which keeps its one heal.
    EXPECT_EQ(finger(r.heal_button), "");
    EXPECT_EQ(kit->HealCount, 1) << "full health";

    pc->hitpoints = 1.0f;
    EXPECT_EQ(finger(r.heal_button), "");
    EXPECT_FLOAT_EQ(pc->hitpoints, pc->maxhitpoints) << "a heal restores everything at once";
    EXPECT_EQ(kit->HealCount, 0);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerHeals), 0);
    EXPECT_FALSE(kit->CanHeal);

    pc->hitpoints = 10.0f;
    EXPECT_EQ(finger(r.heal_button), "");
    EXPECT_FLOAT_EQ(pc->hitpoints, 10.0f) << "no kits left";
}

TEST_F(Feedback, NoSecondHealWhileOneRuns) {
    start(3);
    pc->hitpoints = 100.0f;
    r.heal->HealUP();
    // Health is lowered again so that a second heal, if let through, would show. Ten frames on it
    // is refused and the count stays at 2; half a second later it is allowed and the count drops
    // to 1.
    pc->hitpoints = 100.0f;
    frames(10);
    r.heal->HealUP();
    EXPECT_EQ(r.heal->HealCount, 2);
    EXPECT_FLOAT_EQ(pc->hitpoints, 100.0f);
    seconds(0.5f);
    EXPECT_TRUE(r.heal->CanHeal);
    r.heal->HealUP();
    EXPECT_EQ(r.heal->HealCount, 1);
}

TEST_F(Feedback, ThrownObjectShotWithinItsFirstSecondHurtsNobody) {
    start();
    const Vec3 near = r.root->transform()->position() + Vec3(1, 0.5f, 1);
    GameObject* shot = w().instantiate(content::thrown_object_prefab(), near, math::identity());
    GameObject* unshot = w().instantiate(content::thrown_object_prefab(), near + Vec3(0, 0, 1), math::identity());
    Ref<GameObject> unshot_ref = unshot;
    seconds(0.5f);
    shot->get_component<Thrown_obj_Script>()->Take_Hit();
    EXPECT_EQ(count_named("Dust"), 1);
    // The yaw is noted before the burst, since the jolt moves it and must bring it back to this
    // value.
    const float yaw_target = r.look->rotationX;
    // This reaches 1.3 seconds after both objects were made, by when the unshot one has burst.
    seconds(0.8f);
    // Only the unshot one burst: 10 damage and a jolt that comes back.
    EXPECT_FLOAT_EQ(pc->hitpoints, pc->maxhitpoints - 10.0f);
    seconds(0.5f);
    EXPECT_FALSE(unshot_ref);
    EXPECT_NEAR(r.look->rotationX, yaw_target, 1e-3f);
}

TEST_F(Feedback, OneMarkerPerAttackerAndNoneForOnesInView) {
    start();
    GameObject* behind = attacker(Vec3(0, 1, -6));
    GameObject* ahead = attacker(Vec3(0, 1.7f, 8));
    GameObject* side = attacker(Vec3(-8, 1, 0));
    EXPECT_TRUE(DI_System::CheckIfObjectInSight(ahead->transform()));
    EXPECT_FALSE(DI_System::CheckIfObjectInSight(behind->transform()));
    EXPECT_FALSE(DI_System::CheckIfObjectInSight(side->transform()));

    pc->Damage(10, ahead->transform());
    EXPECT_TRUE(r.indicators->Indicators.empty());
    pc->Damage(10, behind->transform());
    seconds(2.0f);
    // This hit comes two seconds after the first and restarts the marker. Four seconds later, six
    // after the first hit, it is still up; after another five, nine since this hit, it has to be
    // gone.
    pc->Damage(10, behind->transform());
    EXPECT_EQ(r.indicators->Indicators.size(), 1u);
    EXPECT_EQ(count_named("DamageIndicator"), 1);
    pc->Damage(10, side->transform());
    EXPECT_EQ(count_named("DamageIndicator"), 2);

    // The restarted marker outlives the first hit's countdown; the attacker leaving keeps
    // it pointing at the last place it was seen.
    auto* marker = r.indicators->Indicators.begin()->second.get();
    ASSERT_NE(marker, nullptr);
    w().destroy(behind);
    seconds(4.0f);
    EXPECT_EQ(count_named("DamageIndicator"), 2);
    seconds(5.0f);
    EXPECT_EQ(count_named("DamageIndicator"), 0);
    EXPECT_TRUE(r.indicators->Indicators.empty());
}

TEST_F(Feedback, SideTriggerLeavesOneScratchEveryTwoSeconds) {
    start();
    auto* side = r.root->transform()->find("RightSide")->get_component<DamageSide_Script>();
    GameObject* z1 = box("Z1", Vec3(5, 0, 0), Vec3(0.5f), game::layers::kEnemy, "Zombie");
    GameObject* z2 = box("Z2", Vec3(6, 0, 0), Vec3(0.5f), game::layers::kEnemy, "Zombie");
    // Calling the trigger directly avoids waiting for physics contacts. The second zombie arrives
    // within the two seconds started by the first, so the limit holds across attackers and not for
    // each one.
    side->on_trigger_enter(*z1->get_component<Collider>());
    side->on_trigger_enter(*z2->get_component<Collider>());
    EXPECT_EQ(count_named("Scratch"), 1);
    seconds(2.1f);
    side->on_trigger_enter(*z2->get_component<Collider>());
    EXPECT_EQ(count_named("Scratch"), 1) << "the first mark has gone, a new one came";
}

TEST_F(Feedback, MarkerTurnsTowardsTheAttackerRelativeToTheView) {
    start();
    // The expected angle depends on where the attacker is relative to the player's facing: with
    // yaw 90 the attacker at -Z comes to the same side as the one at +X with yaw 0, so both expect
    // 90.
    struct Case {
        Vec3 offset;
        float player_yaw;
        float marker_z;  // degrees, 0 = the resting arrow (down: behind)
    } cases[] = {{Vec3(0, 1, -6), 0.0f, 0.0f}, {Vec3(-6, 1, 0), 0.0f, 270.0f}, {Vec3(6, 1, 0), 0.0f, 90.0f},
                 {Vec3(0, 1, -6), 90.0f, 90.0f}};
    r.look->set_enabled(false);  // keep the yaw we set
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker_z);
        r.root->transform()->set_rotation(math::euler(0.0f, c.player_yaw, 0.0f));
        GameObject* z = attacker(c.offset);
        r.indicators->Create(z->transform());
        frames(2);
        auto* marker = r.indicators->Indicators[z->transform()->instance_id()].get();
        ASSERT_NE(marker, nullptr);
        const float got = marker->transform()->local_euler_angles().z;
        // Wrapping the difference into -180 to 180 makes angles on either side of 0 compare as
        // close: for 359.5 against 0, 899.5 modulo 360 is 179.5, and minus 180 that gives -0.5.
        // Adding 540 keeps the input positive, because fmod keeps its sign.
        EXPECT_NEAR(std::fmod(got - c.marker_z + 540.0f, 360.0f) - 180.0f, 0.0f, 1.0f) << got;
        w().destroy(z);
    }
}

}  // namespace
