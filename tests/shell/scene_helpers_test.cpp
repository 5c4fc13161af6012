/*
 * Builds small worlds in code, attaches a shell component to an object and checks what it does to
 * its own object or to the ones it points at. Several tests hold a batch open while they add a
 * component and fill in its fields, so that its activation at end_batch sees the finished setup.
 * Time moves on through run_frames, at 1/60 s a frame, so delays are checked by counting frames.
 * The installed preference store is the one piece of global state, and the test that sets it
 * clears it again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "shell/BuildingGlint_Script.h"
#include "shell/DisableObjOnDisableScript.h"
#include "shell/DisableTEXT.h"
#include "shell/GenericCheckPlayfabStatus.h"
#include "shell/MaskScript.h"
#include "shell/Minimap_Script.h"
#include "shell/UIManager.h"

using engine::GameObject;
using engine::Vec3;

// The camera keeps the player's x and z and sits 338 above the player's own height: 5 + 338 = 343
// here, and -2 + 338 = 336 after the move below.
TEST(Minimap_Script, HangsAboveThePlayerLookingDownWithItsHeading) {
    engine::World world;
    auto* player = GameObject::create("Player");
    player->transform()->set_position(Vec3(12, 5, -7));
    player->transform()->set_euler_angles(Vec3(0, 40, 0));
    auto* cam = GameObject::create("Minimap");
    cam->add_component<Minimap_Script>()->PlayerPosition = player->transform();
    world.run_frames(1);
    Vec3 p = cam->transform()->position();
    EXPECT_NEAR(p.x, 12.0f, 1e-4f);
    EXPECT_NEAR(p.y, 343.0f, 1e-3f);
    EXPECT_NEAR(p.z, -7.0f, 1e-4f);
    // A dot product of 1 between unit vectors means they point the same way, so this demands a
    // view straight down, not merely a downward tilt.
    EXPECT_NEAR(engine::math::dot(cam->transform()->forward(), Vec3(0, -1, 0)), 1.0f, 1e-4f);
    // The top of the map points where the player faces.
    Vec3 up = cam->transform()->up();
    Vec3 facing = player->transform()->forward();
    EXPECT_NEAR(engine::math::dot(up, facing), 1.0f, 1e-4f);

    player->transform()->set_position(Vec3(0, -2, 0));  // follows the height too
    world.run_frames(1);
    EXPECT_NEAR(cam->transform()->position().y, 336.0f, 1e-3f);
}

// The check runs on activation, with no frame needed: the expectations follow end_batch directly.
// Any non-zero value hides the objects, so -3 counts as much as 1, while an absent key behaves
// like 0.
TEST(GenericCheckPlayfabStatus, HidesItsObjectsWhileTheKeyIsNonZero) {
    auto store = engine::PreferenceStore::in_memory();
    engine::Prefs::install(store.get());
    struct Case {
        const char* what;
        bool set;
        int value;
        bool hidden;
    };
    // The cases share one store, so "absent" has to come first; once a later case has written the
    // key, it would no longer be missing.
    const Case cases[] = {{"absent", false, 0, false},
                          {"zero", true, 0, false},
                          {"one", true, 1, true},
                          {"negative", true, -3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::World world;
        if (c.set) store->set_int("Player_IAP_RemoveAds", c.value);
        auto* a = GameObject::create("AdButton");
        auto* b = GameObject::create("AdBanner");
        // The batch delays activation until tag and objToDisable are filled in; without it the
        // check could run on an empty list.
        world.begin_batch();
        auto* holder = GameObject::create("Check");
        auto* check = holder->add_component<GenericCheckPlayfabStatus>();
        check->tag = "Player_IAP_RemoveAds";
        // The null entry sits in the middle on purpose: b must still be hidden, so an empty slot
        // may neither crash the loop nor end it.
        check->objToDisable = {a, nullptr, b};
        world.end_batch();
        EXPECT_EQ(a->active_self(), !c.hidden);
        EXPECT_EQ(b->active_self(), !c.hidden);
    }
    // Checked again on every activation.
    engine::World world;
    // The last case left -3 in the store, so the key goes back to 0 to give this part a visible
    // button to start from.
    store->set_int("Player_IAP_RemoveAds", 0);
    auto* a = GameObject::create("AdButton");
    world.begin_batch();
    auto* holder = GameObject::create("Check");
    auto* check = holder->add_component<GenericCheckPlayfabStatus>();
    check->tag = "Player_IAP_RemoveAds";
    check->objToDisable = {a};
    world.end_batch();
    EXPECT_TRUE(a->active_self());
    holder->set_active(false);
    store->set_int("Player_IAP_RemoveAds", 1);
    holder->set_active(true);
    EXPECT_FALSE(a->active_self());
    // Prefs was given a raw pointer to the local store, so it is cleared before the store goes out
    // of scope.
    engine::Prefs::install(nullptr);
}

// The two objects differ in when DestoryTime is set: "Now" keeps the default of 0, while "Later"
// gets 0.5 inside a batch, before its component becomes active. Half a second is 30 frames, so
// "Later" must survive 1 + 27 = 28 frames and be gone after 34.
TEST(DisableTEXT, RemovesItsObjectAfterItsTime) {
    engine::World world;
    auto* now = GameObject::create("Now");
    now->add_component<DisableTEXT>();
    world.begin_batch();
    auto* later = GameObject::create("Later");
    later->add_component<DisableTEXT>()->DestoryTime = 0.5f;
    world.end_batch();
    // A Ref turns false once its object is destroyed, whereas the raw pointers would dangle and
    // could not be tested.
    engine::Ref<GameObject> now_ref(now), later_ref(later);
    world.run_frames(1);
    EXPECT_FALSE(now_ref);  // DestoryTime 0: gone at the end of its first frame
    EXPECT_TRUE(later_ref);
    world.run_frames(27);  // 28/60 s
    EXPECT_TRUE(later_ref);
    world.run_frames(6);
    EXPECT_FALSE(later_ref);
}

// The argument counts, not the field: with DestoryTime at 100 s, a call with 0.25 s (15 frames)
// leaves the object alive after 10 frames and removes it by 20.
TEST(DisableTEXT, DDestroyTakesItsOwnDelay) {
    engine::World world;
    world.begin_batch();
    auto* go = GameObject::create("Text");
    go->add_component<DisableTEXT>()->DestoryTime = 100.0f;
    world.end_batch();
    engine::Ref<GameObject> ref(go);
    world.run_frames(1);
    go->get_component<DisableTEXT>()->call("DDestroy", 0.25f);
    world.run_frames(10);
    EXPECT_TRUE(ref);
    world.run_frames(10);
    EXPECT_FALSE(ref);
}

// Hiding the parent disables the child's component, which then switches off the child itself. That
// is why active_self is checked too: a child hidden merely through its parent would come back with
// it.
TEST(DisableObjOnDisableScript, StaysHiddenWhenTheParentIsShownAgain) {
    engine::World world;
    auto* parent = GameObject::create("Panel");
    auto* child = GameObject::create("Hint", parent->transform());
    child->add_component<DisableObjOnDisableScript>();
    parent->set_active(false);
    parent->set_active(true);
    EXPECT_FALSE(child->active_self());
    EXPECT_FALSE(child->active_in_hierarchy());
}

// Unloading also disables the component, at a moment when its object is going away. Its reaction
// to being disabled must not log an error then.
TEST(DisableObjOnDisableScript, UnloadingItsSceneIsQuiet) {
    engine::World world;
    engine::log::Capture log;
    world.scenes().register_scene(
        {"A",
         2,
         [](const engine::Scene&) { GameObject::create("Hint")->add_component<DisableObjOnDisableScript>(); },
         {}});
    world.scenes().register_scene({"B", 3, [](const engine::Scene&) {}, {}});
    world.scenes().load_scene_now("A");
    world.run_frames(1);
    world.scenes().load_scene_now("B");
    world.run_frames(1);
    EXPECT_EQ(log.count(engine::log::Level::Error), 0);
    EXPECT_EQ(world.find("Hint"), nullptr);
}

// The panel starts visible and is hidden as soon as the batch ends. The handlers are called by
// name, so renaming ShowMenu or HideMenu means changing these strings as well.
TEST(UIManager, PanelStartsHiddenAndFollowsItsButtons) {
    engine::World world;
    auto* panel = GameObject::create("Panel");
    world.begin_batch();
    auto* ui = GameObject::create("UI")->add_component<UIManager>();
    ui->panelMenu = panel;
    world.end_batch();
    EXPECT_FALSE(panel->active_self());
    ui->call("ShowMenu");
    EXPECT_TRUE(panel->active_self());
    ui->call("HideMenu");
    EXPECT_FALSE(panel->active_self());
}

// Both renderers start from one shared material. The mask's queue must change on a material of its
// own, because writing 3002 into the shared one would move "Other" to that queue too.
TEST(MaskScript, OwnMaterialGoesToTheMaskQueue) {
    engine::World world;
    auto shared = std::make_shared<engine::Material>();
    world.begin_batch();
    auto* a = GameObject::create("Mask");
    auto* ra = a->add_component<engine::MeshRenderer>();
    ra->set_shared_material(shared);
    a->add_component<MaskScript>();
    auto* b = GameObject::create("Other");
    b->add_component<engine::MeshRenderer>()->set_shared_material(shared);
    world.end_batch();
    world.run_frames(1);
    EXPECT_EQ(ra->material().render_queue, 3002);
    EXPECT_EQ(shared->render_queue, engine::Material::kOpaqueQueue);
}

// Both buildings have the same collider, animator and controller, so the tag alone decides the
// outcome. The contact is passed in by hand, and no frame runs before the trigger is read.
TEST(BuildingGlint_Script, ContactWithAGlintBuildingFiresItsTrigger) {
    engine::World world;
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->add_trigger("BuildingHit");
    controller->add_state("Idle", 1.0f, true);
    // The tag doubles as the object's name. The collider is returned because that is what a
    // Collision carries; the animator is reached through it.
    auto make_building = [&](const char* tag) {
        world.begin_batch();
        auto* b = GameObject::create(tag);
        b->set_tag(tag);
        auto* col = b->add_component<engine::BoxCollider>();
        b->add_component<engine::Animator>()->set_controller(controller);
        world.end_batch();
        return col;
    };
    auto* glint = make_building("BuildingGlint");
    auto* plain = make_building("Untagged");
    auto* pointer = GameObject::create("Pointer")->add_component<BuildingGlint_Script>();

    engine::Collision hit;
    hit.collider = plain;
    pointer->on_collision_enter(hit);
    EXPECT_FALSE(plain->get_component<engine::Animator>()->is_trigger_set("BuildingHit"));
    hit.collider = glint;
    pointer->on_collision_enter(hit);
    EXPECT_TRUE(glint->get_component<engine::Animator>()->is_trigger_set("BuildingHit"));
}
