// Mission 0's lessons on a small rig: the player, its gun, the rage behaviour with its
// buttons, the lesson panels and the locked buttons.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/on_screen_controls.h"
#include "game/common/profile_keys.h"
#include "game/mission/RageMode_Script.h"
#include "game/mission/Tutorial_script.h"
#include "game/player/camerarotate.h"
#include "game/player/genericShooter.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"

using engine::GameObject;

namespace {

// Builds the whole rig in code and steps it frame by frame. A test calls start_tutorial() first,
// then lesson() once for each panel in the order the script opens them; the counters and the
// in-memory profile show what the script did for the player.
class TutorialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::set_terminal(false);
        // The profile writes below go to whichever store is installed, so this comes first;
        // TearDown uninstalls it before the fixture's members are destroyed.
        engine::Prefs::install(store.get());
        game::profile::set_int(game::profile::kPlayerHeals, 1);
        game::profile::set_int(game::profile::kPlayerGernades, 5);

        // All references are filled in before end_batch() and the first frame, so no frame runs on
        // a half-wired rig.
        world.begin_batch();
        GameObject* player = GameObject::create("Player");
        pc = player->add_component<playercontroller>();
        pc->maxhitpoints = pc->hitpoints = 100.0f;
        player->add_component<playerrotate>();
        GameObject* cam = GameObject::create("Camera", player->transform());
        cam->add_component<camerarotate>();
        GameObject* aim = GameObject::create("Aim", cam->transform());
        rage = aim->add_component<RageMode_Script>();
        rage->PlayerObj = player;
        rage->CameraObj = cam;
        rage->FrezeTimeDelay = 3;
        // The same button is handed to the tutorial as RageBtn further down, so the lesson's lock
        // and the rage behaviour act on one object.
        rage_left = button("RageL");
        rage->RageLeftSetBTN = rage_left;
        rage->RageRightSetBTN = button("RageR");
        for (int i = 0; i < 2; ++i) {
            rage->RageFiller[i] = GameObject::create("Fill")->add_component<engine::Image>();
            rage->RageTEXT[i] = GameObject::create("Sign")->add_component<engine::Image>();
        }
        rage->RageTimeTXT = GameObject::create("Timer")->add_component<engine::Text>();

        GameObject* gun_go = GameObject::create("Gun", cam->transform());
        gun = gun_go->add_component<genericShooter>();
        gun->currentammo = 20;

        tut_go = GameObject::create("Tutorial");
        tut_go->set_active(false);  // a gameplay object: shown when the intro ends
        tut = tut_go->add_component<Tutorial_script>();
        tut->BlackScreen = panel("Black");
        tut->MoveAroundScreen = panel("MoveAround");
        tut->FireScreen = panel("Fire");
        tut->GernadeScreen = panel("Gernade");
        tut->HealthScreen = panel("Health");
        tut->ReloadScreen = panel("Reload");
        tut->RageScreen = panel("Rage");
        tut->Gun = gun_go;
        tut->FireBtn = GameObject::create("FireBtn");
        // The second name is the one the input system knows the button by; the tests look up
        // "ThrowGrenade" and "Reload" under it to see presses the tutorial makes itself.
        tut->GernadeBtn = button("GernadeBtn", "ThrowGrenade");
        tut->HealthBtn = button("HealthBtn");
        tut->ReloadBtn = button("ReloadBtn", "Reload");
        tut->RageBtn = rage_left;
        tut->GunChangerBtn = button("GunChanger");
        tut->TwisterBtn = button("Twister");
        tut->PauseBtn = button("Pause");
        // Nothing in the tests clicks these buttons, so a count above 0 means the tutorial pressed
        // them for the player.
        tut->HealthBtn->on_click().add_listener([this] { ++heals; });
        tut->GernadeBtn->on_click().add_listener([this] { ++throws; });
        world.end_batch();
        world.run_frames(1);
    }
    void TearDown() override {
        // A test can end while a lesson still holds the time scale at 0, as
        // SetUpLocksTheAdvancedControls does with the look panel open.
        engine::Time::set_time_scale(1.0f);
        engine::Prefs::install(nullptr);
        engine::log::set_terminal(true);
    }

    GameObject* panel(const char* name) {
        GameObject* g = GameObject::create(name);
        g->set_active(false);
        return g;
    }
    engine::Button* button(const char* name, const char* touch = nullptr) {
        GameObject* g = GameObject::create(name);
        auto* b = g->add_component<engine::Button>();
        if (touch) g->add_component<engine::OnScreenButton>()->button_name = touch;
        return b;
    }

    void start_tutorial() {
        tut_go->set_active(true);
        world.run_frames(1);
    }
    // Steps frames until `done` holds; false when `limit` real seconds pass first.
    bool run_until(const std::function<bool()>& done, double limit = 20.0) {
        // Measured in unscaled time because game time stands still during a lesson, and a limit in
        // game time would then never run out. The condition is tested before each step, so one
        // that already holds costs no frame.
        const double t0 = world.clock().unscaled_time();
        while (!done()) {
            if (world.clock().unscaled_time() - t0 > limit) return false;
            world.run_frames(1);
        }
        return true;
    }
    // Turns seconds into frames of 1/60 s. Adding 0.5 rounds to the nearest frame, where the bare
    // cast would drop one if the product fell just under a whole number: 0.8 s gives 48.5, cut to
    // 48.
    void run_real(double seconds) { world.run_frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // One lesson: waits for its panel, checks the lesson state (clock stopped, overlay up,
    // game time frozen while real time runs), does the taught action and checks the close.
    void lesson(const engine::Ref<GameObject>& p, const std::function<void()>& act) {
        // A failed ASSERT leaves only this helper, not the test that called it, so after one
        // failure the later lessons still run and may fail in turn.
        ASSERT_TRUE(run_until([&] { return p->active_self(); })) << p->name();
        EXPECT_TRUE(tut->BlackScreen->active_self());
        EXPECT_EQ(engine::Time::time_scale(), 0.0f);
        const double game_t = world.clock().time();
        // Half a second of real frames. Game time is compared exactly afterwards, since a stopped
        // clock must add nothing at all.
        world.run_frames(30);
        EXPECT_EQ(world.clock().time(), game_t);
        EXPECT_TRUE(p->active_self()) << "a lesson waits for its action";
        act();
        // One real second is allowed for closing; the clock is still stopped when the action is
        // done, so the script cannot depend on game time here.
        ASSERT_TRUE(run_until([&] { return !p->active_self(); }, 1.0)) << p->name();
        EXPECT_FALSE(tut->BlackScreen->active_self());
        EXPECT_EQ(engine::Time::time_scale(), 1.0f);
        // The tap must be used up by the lesson it ended, or it would also close the next one.
        EXPECT_FALSE(tut->BlockCheck);
    }
    // Calls the script's method by name instead of sending a touch through the input system.
    void tap() { tut->call("Set_BlockCheck"); }

    // Declared before the world, so it is destroyed after it: members go in reverse order, and the
    // store outlives the objects.
    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
    engine::World world;
    playercontroller* pc = nullptr;
    RageMode_Script* rage = nullptr;
    engine::Button* rage_left = nullptr;
    genericShooter* gun = nullptr;
    GameObject* tut_go = nullptr;
    Tutorial_script* tut = nullptr;
    int heals = 0;
    int throws = 0;
};

TEST_F(TutorialTest, SetUpLocksTheAdvancedControls) {
    start_tutorial();
    // SetUp never assigns P_C, so the script has to find the player's controller by itself.
    EXPECT_EQ(tut->P_C.get(), pc);
    EXPECT_FLOAT_EQ(pc->hitpoints, 60.0f);
    EXPECT_FALSE(tut->FireBtn->active_self());
    // There are two kinds of lock: these buttons stay in view but cannot be pressed, while the
    // next group is hidden altogether.
    for (engine::Button* b : {tut->GernadeBtn.get(), tut->HealthBtn.get(), tut->ReloadBtn.get(), tut->RageBtn.get()})
        EXPECT_FALSE(b->interactable()) << b->name();
    for (engine::Button* b : {tut->GunChangerBtn.get(), tut->TwisterBtn.get(), tut->PauseBtn.get()})
        EXPECT_FALSE(b->game_object()->active_self()) << b->name();
    EXPECT_FALSE(tut->BlackScreen->active_self());
    // The first lesson waits 0.9 s; the clock still runs meanwhile.
    run_real(0.8);
    EXPECT_FALSE(tut->MoveAroundScreen->active_self());
    // start_tutorial() ran 1 frame and the first wait 48, about 0.82 s in all; these 9 more make
    // 58 frames, about 0.97 s, so the two checks stand on either side of 0.9 s.
    run_real(0.15);
    EXPECT_TRUE(tut->MoveAroundScreen->active_self());
}

// The six lessons in order, each opened over a stopped clock, ended by its own action,
// followed by the action done for the player; at the end full pockets.
TEST_F(TutorialTest, LessonsAdvanceOnTheTaughtActionAndRefillThePockets) {
    start_tutorial();
    engine::InputSystem& in = engine::input();

    // A tap elsewhere does not end the look lesson: only touching the look pad does.
    lesson(tut->MoveAroundScreen, [&] {
        tap();
        world.run_frames(5);
        EXPECT_TRUE(tut->MoveAroundScreen->active_self());
        in.press("LookAtT");
    });
    in.release("LookAtT");
    tut->BlockCheck = false;  // that stray tap is not part of the next lesson
    EXPECT_FALSE(tut->FireBtn->active_self());

    const int ammo = gun->currentammo;
    ASSERT_TRUE(run_until([&] { return tut->FireBtn->active_self(); }));
    lesson(tut->FireScreen, [&] { tap(); });
    EXPECT_EQ(gun->currentammo, ammo - 1);  // the tutorial fired the shot

    lesson(tut->ReloadScreen, [&] { tap(); });
    EXPECT_TRUE(tut->ReloadBtn->interactable());
    world.run_frames(1);
    // The tutorial holds the on-screen button down for the player. It must read as held one frame
    // after the lesson and be let go within the following second.
    EXPECT_TRUE(in.screen_buttons().button("Reload"));
    run_real(1.0);
    EXPECT_FALSE(in.screen_buttons().button("Reload"));

    // Rage opens only once it is available.
    ASSERT_TRUE(run_until([&] { return pc->hitpoints == 50.0f; }));
    // The hit points come down from 60 to 50 before this wait starts, and each wait has its own
    // limit of 20 s. lesson() then finds the panel already open and goes on at once.
    ASSERT_TRUE(run_until([&] { return tut->RageScreen->active_self(); }));
    EXPECT_TRUE(rage->ISRageAble);
    lesson(tut->RageScreen, [&] { tap(); });
    // Unlike the reload button, this one is locked again once its lesson is over, because the rage
    // has been spent.
    EXPECT_FALSE(tut->RageBtn->interactable());
    EXPECT_TRUE(rage->HasRaged);

    lesson(tut->HealthScreen, [&] {
        // Opening the panel must not use the heal; the click comes only after the tap.
        EXPECT_EQ(heals, 0);
        tap();
    });
    EXPECT_EQ(heals, 1);
    EXPECT_TRUE(tut->HealthBtn->interactable());

    // Lowered just before the last lesson so that the refill shows: 0 heals become 5 and 2
    // grenades become 10. The default of -1 in the reads below tells a missing key from a stored
    // number.
    game::profile::set_int(game::profile::kPlayerHeals, 0);
    game::profile::set_int(game::profile::kPlayerGernades, 2);
    lesson(tut->GernadeScreen, [&] { tap(); });
    EXPECT_EQ(throws, 1);
    EXPECT_TRUE(tut->GernadeBtn->interactable());
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerHeals, -1), 5);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerGernades, -1), 10);
    world.run_frames(1);
    EXPECT_TRUE(in.screen_buttons().button_up("ThrowGrenade"));

    // The mission goes on as an ordinary one: no panel, clock running.
    run_real(5.0);
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);
    EXPECT_FALSE(tut->BlackScreen->active_self());
}

TEST_F(TutorialTest, AnEarlyTapIsTakenByTheNextLesson) {
    start_tutorial();
    lesson(tut->MoveAroundScreen, [&] { engine::input().press("LookAtT"); });
    engine::input().release("LookAtT");
    lesson(tut->FireScreen, [&] { tap(); });
    tap();  // during the 1.5 s after the shot
    ASSERT_TRUE(run_until([&] { return tut->ReloadScreen->active_self(); }));
    // No new tap is sent, so only the early one can close the panel. The limit of 0.1 s leaves
    // about six frames for it.
    ASSERT_TRUE(run_until([&] { return !tut->ReloadScreen->active_self(); }, 0.1));
    EXPECT_EQ(engine::Time::time_scale(), 1.0f);
    EXPECT_FALSE(tut->BlockCheck);
}

TEST_F(TutorialTest, PlayerCannotDropBelowTwenty) {
    start_tutorial();
    struct Case {
        float hit_to, kept;
    };
    // The floor of 20 is applied within one frame: values below it, negative ones too, are lifted
    // to 20, while 20 and 35 stay as they are. The five frames end well before the first lesson
    // opens at 0.9 s.
    const Case cases[] = {{5.0f, 20.0f}, {-40.0f, 20.0f}, {19.9f, 20.0f}, {20.0f, 20.0f}, {35.0f, 35.0f}};
    for (const Case& c : cases) {
        pc->hitpoints = c.hit_to;
        world.run_frames(1);
        EXPECT_FLOAT_EQ(pc->hitpoints, c.kept) << c.hit_to;
    }
}

}  // namespace
