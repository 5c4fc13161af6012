// Guns, the crossbow and the knife on the real rig: fire rate, poses, magazines,
// reloads and the empty click.

#include "content/player/gun_table.h"
#include "engine/anim/clip_player.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/canvas.h"
#include "game/common/gun_roster.h"
#include "game/common/gun_upgrades.h"
#include "game/common/profile_keys.h"
#include "game/player/Thumper.h"
#include "game/player/crossbow.h"
#include "game/player/genericShooter.h"
#include "game/player/knife.h"
#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/throwgrenade.h"
#include "game/player/weaponselector.h"
#include "player_fixture.h"
#include "shell/Audio_Manager.h"

using namespace engine;
using player_test::PlayerWorld;

namespace {

// Most tests call start_with once and then work on the rig it leaves in r. held_shots_per_second
// builds and destroys a rig of its own instead, so one test can call it many times with different
// slots, levels and frame rates.
class Weapons : public PlayerWorld {
protected:
    // Profile values a test wants in play, such as a grenade count or upgrade levels, have to be
    // written before the rig is built, so tests set them ahead of this call.
    void start_with(int slot) {
        floor();
        own_all_guns(slot);
        r = rig();
        seconds(3.0f);  // draw, and the reload every draw starts, are over
    }
    // Gives null when the slot's weapon carries another component. The knife, crossbow and
    // launcher tests therefore fetch their own type.
    genericShooter* gun(int slot) { return r.weapons[slot]->get_component<genericShooter>(); }
    // fire() is refused while the fire clip plays, so tests wait here between single shots. The
    // limit of 600 frames keeps a clip that never stops from hanging the test.
    void wait_idle(genericShooter* g) {
        for (int i = 0; i < 600 && g->myanimation->is_playing(); ++i) frames(1);
    }
    // Shots (or knife swings) a second of a held trigger on the mission rig's weapon, over
    // one magazine or four seconds, at a frame rate, with that many fire-rate levels bought.
    double held_shots_per_second(int slot, int level, double fps) {
        // Ownership and level go into the profile first, so that the rig built next is the one
        // that carries them.
        own_all_guns(slot);
        game::profile::set_int(game::upgrades::level_key(slot, game::upgrades::Stat::FireRate), level);
        // The local variable hides the inherited method of the same name, hence the this->. The
        // fixture's r is left alone.
        content::PlayerRig rig = this->rig();
        genericShooter* g = rig.weapons[slot]->get_component<genericShooter>();
        knife* k = rig.weapons[slot]->get_component<knife>();
        ClipPlayer* clips = rig.weapons[slot]->get_component<ClipPlayer>();
        // The frame count grows with the rate, so the wait is three seconds in each case: 90
        // frames at 30 fps, 360 at 120.
        w().run_frames(static_cast<int>(3.0 * fps), 1.0 / fps);  // the draw and its reload
        hold("Fire1");
        std::vector<double> shots;
        int ammo = g ? g->currentammo : 0;
        std::vector<float> swing_time;  // per swing clip, last frame's time into it (-1: not playing)
        if (k)
            for (const auto* list : {&k->fireAnimsA, &k->fireAnimsB})
                for (std::size_t i = 0; i < list->size(); ++i) swing_time.push_back(-1.0f);
        // A gun stops with one round left, because an empty magazine starts a reload and that
        // pause would count as a slow shot. The knife has no magazine and runs the full four
        // seconds.
        for (int i = 0; i < static_cast<int>(4.0 * fps) && (!g || g->currentammo > 1); ++i) {
            w().run_frames(1, 1.0 / fps);
            bool shot = false;
            if (g) {
                // A shot shows as a drop in the count since the last frame. Two rounds gone in one
                // frame would count as one shot.
                shot = g->currentammo < ammo;
                ammo = g->currentammo;
            } else {
                // A swing starts when a swing clip starts playing or starts over.
                std::size_t n = 0;
                // Both lists are walked in the order that filled swing_time, and n moves on for
                // idle clips too, so an index stays with its clip.
                for (const auto* list : {&k->fireAnimsA, &k->fireAnimsB})
                    for (const std::string& name : *list) {
                        const float t = clips->is_playing(name) ? clips->time(name) : -1.0f;
                        // With 0.30 stored, a time of 0.33 is the same swing going on, while 0.02
                        // means the clip started over. A stored -1 means it was not playing, so
                        // any time from 0 up is a new swing.
                        shot = shot || (t >= 0.0f && (swing_time[n] < 0.0f || t < swing_time[n]));
                        swing_time[n++] = t;
                    }
            }
            // A shot is dated by the frame that showed it, not by the moment it was due. Averaging
            // over the whole run keeps that error small.
            if (shot) shots.push_back(w().clock().time());
        }
        // The trigger is released before the rig goes, or the next call's weapon would be drawn
        // with it already held.
        let_go("Fire1");
        // The HUD is destroyed separately from the rig's root. One more frame runs before a caller
        // can build the next rig.
        w().destroy(rig.root);
        if (rig.hud) w().destroy(rig.hud);
        w().run_frames(1, 1.0 / fps);
        // Too few shots give no usable rate. Zero then fails the caller's comparison, and the
        // division below never sees an empty list or a single shot.
        if (shots.size() < 3) return 0.0;
        // The rate comes from the gaps, one fewer than the shots: 41 shots with 4 seconds between
        // first and last are 40 / 4 = 10 a second.
        return static_cast<double>(shots.size() - 1) / (shots.back() - shots.front());
    }
    content::PlayerRig r;
};

TEST_F(Weapons, TheRigHasASlotForEveryGunOfTheTable) {
    start_with(0);
    // This has to stop the test on failure, since the loop below indexes r.weapons up to the
    // roster's size.
    ASSERT_EQ(static_cast<int>(r.weapons.size()), game::gun_roster().size());
    EXPECT_EQ(r.selector->Weapons.size(), r.weapons.size());
    for (int i = 0; i < game::gun_roster().size(); ++i) EXPECT_EQ(r.selector->Weapons[i].get(), r.weapons[i]->transform()) << i;
}

TEST_F(Weapons, HeldTriggerFiresAtTheFireClipRate) {
    start_with(3);
    genericShooter* g = gun(3);
    ASSERT_TRUE(r.weapons[3]->active_self());
    // Seconds between shots: the clip's length divided by the speed it plays at.
    const float interval = g->myanimation->clip_length(g->fireAnim) / g->fireAnimSpeed;
    const int before = g->currentammo;
    hold("Fire1");
    seconds(1.0f);
    let_go("Fire1");
    const int shots = before - g->currentammo;
    // The shot at the press itself can add a round and the cast to int can drop one, so the count
    // may be off by one either way.
    EXPECT_GE(shots, static_cast<int>(1.0f / interval) - 1);
    EXPECT_LE(shots, static_cast<int>(1.0f / interval) + 1) << "never faster than the clip";

    // A second fire() in the frame of a shot is refused: the clip already plays.
    wait_idle(g);
    const int n = g->currentammo;
    g->fire();
    g->fire();
    EXPECT_EQ(g->currentammo, n - 1);
}

// Levels bought on the gun screen reach the gun carried into the mission: magazine and
// damage as the rig builds it, and a held trigger firing more rounds per second.
TEST_F(Weapons, UpgradedGunHasItsLevelsInPlay) {
    // These are the steps of start_with written out, with the three levels stored before rig()
    // runs. The 3 that opens each key is the slot.
    floor();
    own_all_guns(3);
    game::profile::set_int("3MagCapLevel", 2);
    game::profile::set_int("3DamageLevel", 5);
    game::profile::set_int("3FireRateLevel", 5);
    r = rig();
    seconds(3.0f);
    genericShooter* g = gun(3);
    const content::GunStats& base = content::gun_table().slot(3);
    EXPECT_EQ(g->clipSize, base.magazine + 6);  // 30 rounds, +10 % a level
    EXPECT_EQ(g->currentammo, g->clipSize);
    // Five damage levels add half of the base damage.
    EXPECT_FLOAT_EQ(g->damage, base.damage * 1.5f);
    // Unupgraded guns keep the table's values.
    EXPECT_EQ(gun(4)->clipSize, content::gun_table().slot(4).magazine);
    const float interval = g->myanimation->clip_length(g->fireAnim) / g->fireAnimSpeed;
    // Firing 1.4 times as fast divides the interval by 1.4, so 0.1 s becomes about 0.071 s.
    EXPECT_NEAR(interval, base.fireClip / base.fireAnimSpeed / 1.4f, 1e-4f);
    // The table's AK-47 fires 10 rounds a second; five levels of fire rate make it 14.
    const int before = g->currentammo;
    hold("Fire1");
    seconds(2.0f);
    let_go("Fire1");
    // 14 rounds a second for two seconds make 28. The enlarged magazine of 36 still holds about 8
    // then, so no reload cuts into the count.
    EXPECT_NEAR(before - g->currentammo, 28, 1);
}

// Every fire-rate level counts at any frame rate: the time a shot was due before the frame
// that fired it counts towards the next, so the rate is not rounded up to whole frames.
TEST_F(Weapons, EveryFireRateLevelRaisesShotsPerSecondAtAnyFrameRate) {
    floor();
    const content::GunTable& table = content::gun_table();
    // Slot 11 is the knife, measured by its swings; the other slots are measured by the rounds
    // they use.
    for (int slot : {0, 2, 3, 7, 9, 11}) {
        const content::GunStats& base = table.slot(slot);
        for (double fps : {30.0, 60.0, 120.0}) {
            // Starts again for each frame rate, so levels are compared only with lower levels at
            // the same rate.
            double last = 0.0;
            for (int level = 0; level <= game::upgrades::kMaxLevel; ++level) {
                SCOPED_TRACE(base.name + " level " + std::to_string(level) + " at " + std::to_string(fps) +
                             " fps");
                const double stated = base.fireAnimSpeed / game::upgrades::fire_clip(base.fireClip, level);
                const double got = held_shots_per_second(slot, level, fps);
                // Two per cent is tight enough to catch rounding to whole frames. At 30 fps, 14
                // shots a second fall due every 2.14 frames; waiting for the third frame each time
                // would give only 10.
                EXPECT_NEAR(got, stated, stated * 0.02);
                EXPECT_GT(got, last) << "a level bought must fire faster";
                last = got;
            }
        }
    }
}

TEST_F(Weapons, NoShotWhileRotatingBackFromTheRunPose) {
    start_with(3);
    genericShooter* g = gun(3);
    hold("Run1");
    seconds(1.5f);
    ASSERT_TRUE(r.controller->running);
    // The gun must really be turned away here, or the refusal checked below would prove nothing.
    ASSERT_GT(math::angle(g->transform()->local_rotation(), math::identity()), 10.0f);
    let_go("Run1");
    hold("Fire1");
    const int n = g->currentammo;
    // Four frames are too few for the gun to turn back. The trigger stays down afterwards, so the
    // first shot comes from the same press once the rotation has settled.
    frames(4);
    EXPECT_EQ(g->currentammo, n) << "still turning back";
    seconds(1.0f);
    EXPECT_LT(g->currentammo, n);
    EXPECT_TRUE(genericShooter::rotation_settled(g->transform()->local_rotation()));
}

TEST_F(Weapons, LowAmmoNoticeFromTheShotThatLeavesHalf) {
    start_with(3);
    genericShooter* g = gun(3);
    // A magazine of 20 puts the half at 10. The loop stops at 11, the last count without the
    // notice, and one more shot crosses the line.
    g->currentammo = g->clipSize = 20;
    GameObject* notice = r.controller->lowAmmoTM.get();
    // The wait inside is also what runs frames. Without it the first shot's clip would go on
    // playing, each later fire() would be refused and the loop would never end.
    while (g->currentammo > 11) {
        wait_idle(g);
        g->fire();
    }
    EXPECT_FALSE(notice->active_self());
    wait_idle(g);
    g->fire();
    EXPECT_EQ(g->currentammo, 10);
    EXPECT_TRUE(notice->active_self());
}

TEST_F(Weapons, ReloadFillsFromTheReserveWithoutSpendingIt) {
    start_with(3);
    genericShooter* g = gun(3);
    g->clipSize = 20;
    g->ammobag = 7;
    // No key is pressed: an empty magazine with rounds in the bag starts the reload by itself. The
    // bag holds 7, fewer than the 20 that fit, so 7 are loaded and the bag still reads 7.
    g->currentammo = 0;
    seconds(3.0f);
    EXPECT_EQ(g->currentammo, 7);
    EXPECT_EQ(g->ammobag, 7);
    EXPECT_FALSE(g->isreloading);
    EXPECT_TRUE(r.controller->canclimb);
    // The selector's own record of this slot's reserve is not reduced by the reload either.
    EXPECT_EQ(r.selector->WeaponsAmmo[3], 7);

    // "Reload" with a full magazine does nothing.
    g->ammobag = 50;
    g->currentammo = g->clipSize;
    hold("Reload");
    frames(3);
    EXPECT_FALSE(g->isreloading);
}

TEST_F(Weapons, EmptyClickOnlyWhenItIsSilent) {
    w().begin_batch();
    GameObject* am = GameObject::create("Audio");
    auto* mgr = am->add_component<Audio_Manager>();
    Audio_Variables row;
    row.name = "Gun_Fire";
    // The row is added before the batch ends, so the manager already has it when it starts up and
    // the source looked up later can belong to it.
    mgr->Audios.push_back(row);
    w().end_batch();
    start_with(3);
    genericShooter* g = gun(3);
    g->emptySound = player_test::test_clip("click", 0.5f);
    g->currentammo = 0;
    // Both counts must be zero. With rounds in the bag the gun would reload instead of clicking.
    g->ammobag = 0;
    frames(2);
    EXPECT_FALSE(g->canfire);
    EXPECT_FALSE(g->canreload);

    AudioSource* src = mgr->find_row("Gun_Fire")->source.get();
    ASSERT_NE(src, nullptr);
    // Silences whatever the row was playing, so that a sound found below can only come from the
    // trigger.
    src->stop();
    hold("Fire1");
    frames(2);
    ASSERT_TRUE(src->is_playing());
    EXPECT_EQ(src->clip, g->emptySound);
    // Fourteen frames of held trigger are about 0.23 s at 60 fps, still inside the 0.5 s clip. A
    // click restarted on each frame would keep the time near zero.
    frames(12);
    EXPECT_GT(src->time(), 0.15f) << "the click is not restarted while it sounds";
    EXPECT_EQ(g->currentammo, 0);
}

TEST_F(Weapons, PuttingTheGunAwayEndsItsFlashAndPendingCasing) {
    start_with(3);
    genericShooter* g = gun(3);
    int made = 0;
    // The factory adds to made on each call, so the test counts casings without searching the
    // world for them.
    g->shell = Prefab{"casing", [&made] {
                          ++made;
                          return GameObject::create("casing");
                      }};
    // Half a second leaves room to put the gun away between the shot and its casing.
    g->shellejectdelay = 0.5f;
    GameObject* flash = g->muzzle->game_object();

    // Left drawn, the casing flies out after its delay.
    wait_idle(g);
    g->fire();
    seconds(0.7f);
    ASSERT_EQ(made, 1);

    // Put away before the delay: neither the casing nor the flash outlives the gun.
    wait_idle(g);
    g->fire();
    ASSERT_TRUE(flash->active_self());
    r.weapons[3]->set_active(false);
    // Twice the delay passes while the gun is away. A casing still pending from that shot would
    // bring made to 2.
    seconds(1.0f);
    r.weapons[3]->set_active(true);
    frames(2);
    EXPECT_EQ(made, 1) << "no casing from an old shot at the next draw";
    EXPECT_FALSE(flash->active_self());
}

TEST_F(Weapons, CrossbowReloadTakesAWholeMagazineFromTheReserve) {
    struct Case {
        // The crossbow spends its reserve, unlike the guns. With 3 loaded and 200 in reserve, a
        // full 20 leave the reserve and the 3 are lost: 180 remain, not 183. With only 7 in
        // reserve, all 7 are loaded and none remain.
        int loaded, reserve, want_loaded, want_reserve;
    } cases[] = {{3, 200, 20, 180}, {0, 7, 7, 0}};
    start_with(12);
    auto* c = r.weapons[12]->get_component<crossbow>();
    ASSERT_NE(c, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.loaded);
        for (int i = 0; i < 600 && c->myanimation->is_playing(); ++i) frames(1);
        c->clipSize = 20;
        c->currentammo = k.loaded;
        c->ammo = k.reserve;
        c->reload();
        ASSERT_TRUE(c->isreloading);
        seconds(2.5f);
        EXPECT_EQ(c->currentammo, k.want_loaded);
        EXPECT_EQ(c->ammo, k.want_reserve);
        EXPECT_FALSE(c->isreloading);
    }
}

TEST_F(Weapons, KnifeShortensTheSceneFirerAndSwitchesTheHud) {
    start_with(11);
    EXPECT_FLOAT_EQ(r.firer->range, 2.0f);
    // Looks the object up by name below the HUD's root. The crosshair is hidden through its alpha
    // and the other two by deactivating them, so the checks differ.
    auto hud = [&](const char* name) { return r.hud->transform()->find(name)->game_object(); };
    auto* crosshair = hud("Crosshair")->get_component<CanvasGroup>();
    EXPECT_FLOAT_EQ(crosshair->alpha(), 0.0f);
    EXPECT_TRUE(hud("KnifeIcon")->active_self());
    EXPECT_FALSE(hud("AmmoText")->active_self()) << "hidden while the knife is out";
    // One step from the knife in slot 11 draws the crossbow in slot 12, which must undo both the
    // short range and the knife's HUD.
    r.selector->SwitchWeaponNP(1);
    seconds(1.0f);
    EXPECT_EQ(r.selector->currentweapon, 12);
    EXPECT_FLOAT_EQ(r.firer->range, 100.0f);
    EXPECT_FLOAT_EQ(crosshair->alpha(), 1.0f);
    EXPECT_TRUE(hud("AmmoText")->active_self());
    EXPECT_FALSE(hud("KnifeIcon")->active_self());
}

TEST_F(Weapons, MeleeOnlyWhileHurtAndWithTheGunsDamage) {
    start_with(3);
    genericShooter* g = gun(3);
    GameObject* melee = r.melee;
    tap("Melee");
    frames(3);
    EXPECT_FALSE(melee->active_self()) << "melee with full health does nothing";

    // The crate stands 1.5 ahead of the player, close enough for the strike to reach it.
    GameObject* target = box("Crate", r.root->transform()->position() + Vec3(0, 1.75f, 1.5f), Vec3(1));
    int hits = 0;
    // Adds one to the test's own counter for each Damage message, so a strike that landed twice
    // would show as 2.
    struct Counter : Behaviour {
        int* n;
        explicit Counter(int* c) : n(c) {
            on_message("Damage", [this](const MessageArg&) { ++*n; });
        }
    };
    target->add_component<Counter>(&hits);
    frames(1);
    // Without this the health would climb back during the test, and melee depends on being hurt.
    r.controller->regen = 0.0f;
    r.controller->hitpoints = 500.0f;
    tap("Melee");
    frames(3);
    EXPECT_TRUE(melee->active_self());
    EXPECT_TRUE(g->retract);
    seconds(0.3f);
    EXPECT_EQ(hits, 1) << "the strike lands after firedelay";
    seconds(0.6f);
    EXPECT_FALSE(melee->active_self());
    EXPECT_FALSE(g->retract);
}

TEST_F(Weapons, GrenadesAreSpacedAndCounted) {
    game::profile::set_int(game::profile::kPlayerGernades, 2);
    start_with(3);
    ASSERT_EQ(r.grenades->GernadeCount, 2);
    tap("ThrowGrenade");
    frames(2);
    EXPECT_TRUE(gun(3)->retract);
    seconds(0.3f);
    // About 0.33 s after the press the gun is already lowered but the grenade is still in hand. By
    // about 0.63 s it has left, and the saved count drops along with the one in play.
    EXPECT_EQ(r.grenades->GernadeCount, 2) << "the count drops when the grenade leaves the hand";
    seconds(0.3f);
    EXPECT_EQ(r.grenades->GernadeCount, 1);
    EXPECT_EQ(game::profile::get_int(game::profile::kPlayerGernades), 1);
    EXPECT_NE(w().find("Grenade"), nullptr);
    seconds(0.7f);
    EXPECT_FALSE(gun(3)->retract);
    tap("ThrowGrenade");  // 1.3 s after the first: allowed again
    seconds(1.0f);
    EXPECT_EQ(r.grenades->GernadeCount, 0);
}

TEST_F(Weapons, SecondGrenadeWithinASecondIsRefused) {
    game::profile::set_int(game::profile::kPlayerGernades, 3);
    start_with(3);
    tap("ThrowGrenade");
    // At 0.8 s the first grenade is gone, so the count of 2 is settled, yet the second press still
    // falls within the one-second spacing. The wait after it is long enough for an accepted throw
    // to show.
    seconds(0.8f);
    ASSERT_EQ(r.grenades->GernadeCount, 2);
    tap("ThrowGrenade");
    seconds(1.5f);
    EXPECT_EQ(r.grenades->GernadeCount, 2);
}

TEST_F(Weapons, LauncherRoundBlowsUpOnContactAndReloadsFromTheReserve) {
    box("Wall", Vec3(0, 1.5f, 12), Vec3(10, 6, 1));
    start_with(13);
    auto* l = r.weapons[13]->get_component<Thumper>();
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(r.weapons[13]->active_self());
    // One round is loaded on top of these 3. Firing it empties the launcher, and the reload moves
    // one across, which leaves 2.
    l->ammo = 3;
    hold("Fire1");
    frames(2);
    // Released at once, or the held trigger would fire the reloaded round and upset the last two
    // counts.
    let_go("Fire1");
    EXPECT_EQ(l->currentammo, 0);
    ASSERT_NE(w().find("Grenade"), nullptr);
    seconds(1.5f);
    EXPECT_EQ(w().find("Grenade"), nullptr) << "the round burst on the wall";
    EXPECT_NE(w().find("Explosion"), nullptr);
    seconds(3.0f);
    EXPECT_EQ(l->currentammo, 1);
    EXPECT_EQ(l->ammo, 2) << "only the missing round leaves the reserve";
}

}  // namespace
