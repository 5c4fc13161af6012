// The catalogue holder across menu loads and the small behaviours on the player.

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/mission/CustomPlayerHandlerScipt.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/player/Player_manager_script.h"
#include "game/mission/SquadMemberSetter.h"

using engine::GameObject;

// The holder is made in the scene's build function, so each menu load creates another one. The
// first must survive the scene change and the later one must give way, or a reload would swap the
// catalogue that is in use.
TEST(MissionData_Loader_Script, FirstHolderSurvivesLoadsAndLaterCopiesRemoveThemselves) {
    engine::World world;
    int built = 0;
    world.scenes().register_scene({"UI_Screen",
                                   1,
                                   [&](const engine::Scene&) {
                                       auto* go = GameObject::create("MissionData");
                                       auto* h = go->add_component<MissionData_Loader_Script>();
                                       h->AllMissions.resize(10);
                                       // The running number marks which build a holder came from,
                                       // so the checks below can tell the first from its copy.
                                       h->AllMissions[0].MissionName = "copy " + std::to_string(built++);
                                   },
                                   {}});
    world.scenes().register_scene(
        {"Level", 2, [](const engine::Scene&) { GameObject::create("level"); }, {}});

    world.scenes().load_scene_now("UI_Screen");
    world.run_frames(1);
    auto* first = MissionData_Loader_Script::MissionData_instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->AllMissions[0].MissionName, "copy 0");

    world.scenes().load_scene_now("Level");  // the mission scene still sees the catalogue
    world.run_frames(1);
    EXPECT_EQ(engine::find_object_of_type<MissionData_Loader_Script>(), first);

    world.scenes().load_scene_now("UI_Screen");  // back to the menus
    // The second menu load builds "copy 1"; within these two frames it has to remove itself and
    // leave one holder in the world.
    world.run_frames(2);
    EXPECT_EQ(MissionData_Loader_Script::MissionData_instance.get(), first);
    EXPECT_EQ(world.find_objects_of_type<MissionData_Loader_Script>().size(), 1u);
    EXPECT_EQ(engine::find_object_of_type<MissionData_Loader_Script>()->AllMissions[0].MissionName, "copy 0");
    // Two builds prove that a duplicate really was made and removed, not that the menu skipped
    // making one.
    EXPECT_EQ(built, 2);
}

TEST(MissionData_Loader_Script, EntryOutsideTheCatalogueIsNull) {
    engine::World world;
    auto* h = GameObject::create("MissionData")->add_component<MissionData_Loader_Script>();
    h->AllMissions.resize(10);
    // With ten entries the valid indices are 0 to 9; 10 and -1 are the nearest values outside on
    // either side.
    EXPECT_NE(h->entry(9), nullptr);
    EXPECT_EQ(h->entry(10), nullptr);
    EXPECT_EQ(h->entry(-1), nullptr);
}

TEST(CustomPlayerHandlerScipt, TemporaryWeaponThenBackToTheLastOne) {
    engine::World world;
    auto* player = GameObject::create("Player");
    auto* sel = player->add_component<weaponselector>();
    auto* relay = player->add_component<CustomPlayerHandlerScipt>();
    // No frame has run yet: the relay has found its selector, already on the object, and taken the
    // static slot while being added.
    EXPECT_EQ(relay->weaponHandler.get(), sel);
    EXPECT_EQ(CustomPlayerHandlerScipt::Instance.get(), relay);
    EXPECT_EQ(relay->weaponToEquipID, 0);

    relay->EquipWeapon(4);
    EXPECT_EQ(sel->equipWeapon, 4);
    relay->call("EquipWeapon", 31);  // as a control or animation event calls it
    // 31 is equipped without being remembered: weaponToEquipID is 4 afterwards, and that is the
    // weapon the way back uses.
    EXPECT_EQ(sel->equipWeapon, 31);
    EXPECT_EQ(relay->weaponToEquipID, 4);
    relay->call("EquipWeaponLastWeapon");
    EXPECT_EQ(sel->equipWeapon, 4);
}

TEST(CustomPlayerHandlerScipt, WithoutWeaponSelectorNothingBreaks) {
    engine::World world;
    auto* relay = GameObject::create("Player")->add_component<CustomPlayerHandlerScipt>();
    relay->EquipWeapon(2);
    relay->EquipWeaponLastWeapon();
    // The wanted id is recorded even with no selector to pass it to.
    EXPECT_EQ(relay->weaponToEquipID, 2);
}

TEST(Player_manager_script, LatestPlayerTakesTheSlot) {
    engine::World world;
    auto* a = GameObject::create("A")->add_component<Player_manager_script>();
    EXPECT_EQ(Player_manager_script::PlayerInstance.get(), a);
    auto* b = GameObject::create("B")->add_component<Player_manager_script>();
    EXPECT_EQ(Player_manager_script::PlayerInstance.get(), b);
}

TEST(SquadMemberSetter, HandsItsMembersToTheCaptain) {
    engine::World world;
    // Components start as soon as they are added, as the tests above rely on. The batch holds that
    // back until the captain and members are assigned; otherwise the setter would start with both
    // empty.
    world.begin_batch();
    auto* captain = GameObject::create("Captain")->add_component<sdk::soldier_ai::SquadLeader>();
    auto* f1 = GameObject::create("F1")->add_component<sdk::soldier_ai::FormationFollower>();
    auto* f2 = GameObject::create("F2")->add_component<sdk::soldier_ai::FormationFollower>();
    auto* setter = GameObject::create("Squad")->add_component<SquadMemberSetter>();
    setter->captain = captain;
    setter->squadMembers = {f1, f2};
    world.end_batch();
    ASSERT_EQ(captain->squad().size(), 2u);
    // The members keep the order they were given in, so index 1 is the second follower.
    EXPECT_EQ(captain->squad()[1].get(), f2);
}
