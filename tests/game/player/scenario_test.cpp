// The player in a small test scene, driven only through the virtual inputs and the
// on-screen buttons: walk, jump, fire a magazine, reload, switch guns, throw a grenade
// and heal.

#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/player/Health_up_script.h"
#include "game/player/genericShooter.h"
#include "game/player/playercontroller.h"
#include "game/player/throwgrenade.h"
#include "game/player/weaponselector.h"
#include "player_fixture.h"

using namespace engine;
using player_test::PlayerWorld;

namespace {

// Presses the button as a finger at its centre would: "" when it clicked, else why not.
std::string finger(engine::Button* b) {
    return b ? engine::World::current().system<engine::UiSystem>().finger_click(*b) : "no button";
}


class Scenario : public PlayerWorld {};

TEST_F(Scenario, WalkJumpFireReloadSwitchThrowHeal) {
    game::profile::unlock_gun(0);
    game::profile::unlock_gun(3);
    game::profile::set_int(game::profile::kEquippedWeaponID, 3);
    game::profile::set_int(game::profile::kPlayerGernades, 2);
    game::profile::set_int(game::profile::kPlayerHeals, 1);
    floor();
    box("Wall", Vec3(0, 1, 30), Vec3(10, 4, 1));
    content::PlayerRig r = rig();
    playercontroller* pc = r.controller;
    seconds(3.0f);

    // Walk.
    const float z0 = r.root->transform()->position().z;
    axis("Vertical", 1.0f);
    seconds(1.0f);
    axis("Vertical", 0.0f);
    frames(5);
    EXPECT_GT(r.root->transform()->position().z - z0, 3.0f);

    // Jump.
    hold("Jump");
    float top = 0.0f;
    for (int i = 0; i < 20; ++i) {
        frames(1);
        top = std::max(top, r.root->transform()->position().y);
    }
    let_go("Jump");
    EXPECT_GT(top, 0.05f);
    seconds(1.0f);
    EXPECT_TRUE(pc->controller->is_grounded());

    // Fire the magazine; the empty gun reloads by itself.
    auto* ak = r.weapons[3]->get_component<genericShooter>();
    const int magazine = ak->clipSize;
    hold("Fire1");
    for (int i = 0; i < 600 && ak->currentammo > 0; ++i) frames(1);
    EXPECT_EQ(ak->currentammo, 0);
    EXPECT_NE(w().find("Tracer"), nullptr) << "the wall took hits";
    let_go("Fire1");
    for (int i = 0; i < 60 && !ak->isreloading; ++i) frames(1);
    EXPECT_TRUE(ak->isreloading) << "the empty gun reloads once its fire clip ends";
    seconds(2.5f);
    EXPECT_EQ(ak->currentammo, magazine);
    EXPECT_EQ(r.selector->ammotext->text, std::to_string(magazine));

    // Switch guns: 3 -> 0 (the owned ones).
    ASSERT_EQ(finger(r.switch_button), "");
    seconds(1.0f);
    EXPECT_EQ(r.selector->currentweapon, 0);
    EXPECT_TRUE(r.weapons[0]->active_self());
    EXPECT_FALSE(r.weapons[3]->active_self());
    seconds(2.0f);

    // Throw a grenade.
    tap("ThrowGrenade");
    seconds(1.5f);
    EXPECT_EQ(r.grenades->GernadeCount, 1);
    seconds(3.0f);

    // Heal.
    pc->regen = 0.0f;
    pc->Damage(0.6f * pc->maxhitpoints, nullptr);
    frames(1);
    ASSERT_EQ(finger(r.heal_button), "");
    frames(1);
    EXPECT_FLOAT_EQ(pc->hitpoints, pc->maxhitpoints);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerHeals), 0);
}

}  // namespace
