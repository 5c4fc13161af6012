/*
 * Runs a gun slot that shoots through a raycastfire component. Drawing the gun copies its damage,
 * range and spread into that firer. Each update then steps the flash and casing timers, handles
 * grenade and melee input, picks the pose, and ends with the trigger. A shot must pass the shot
 * timer and wait for the gun to be level, so the pose step decides when firing can resume after a
 * sprint. Casings and the flash run on stored times, not coroutines, and on_disable has to clear
 * them.
 */
#include "game/player/genericShooter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/player/camerarotate.h"
#include "game/player/player_links.h"
#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/throwgrenade.h"
#include "game/player/weapon_slot.h"
#include "game/player/weaponselector.h"

using namespace engine;

genericShooter::genericShooter() {
    weapon_slot::answer_messages(*this, &genericShooter::onstart, &genericShooter::ammobag);
}

// For a unit quaternion w is the cosine of half the angle, so this accepts rotations within about
// 0.16 degrees of none. The absolute value matters because q and -q are the same rotation.
bool genericShooter::rotation_settled(Quat q) {
    // The engine's rotation equality: dot product within 1e-6 of one.
    return std::fabs(q.w) > 1.0f - 1e-6f;
}

bool genericShooter::clip_playing() const { return myanimation && myanimation->is_playing(); }

void genericShooter::set_head_firing(bool on) {
    if (head) head->set_bool("isFiring", on);
}

void genericShooter::show_ammo() {
    weapon_slot::show_ammo(inventory.get(), currentammo, ammobag);
}

void genericShooter::awake() {
    if (rayfirer) weaponfirer = rayfirer->get_component<raycastfire>();
    if (player) {
        playercontrol = player->get_component<playercontroller>();
        inventory = player->get_component<weaponselector>();
    }
    myanimation = get_component<ClipPlayer>();
    if (recoilCamera) cameracontroller = recoilCamera->get_component<camerarotate>();
    // Found by a scene search, apart from weaponfirer, which comes from rayfirer. It is read only
    // for startFire, the second way a shot can be triggered.
    rFire = find_object_of_type<raycastfire>();
    // The throw rig sits hidden between throws.
    GernadeScrpt = find_object_of_type<throwgrenade>(true);
}

void genericShooter::on_enable() {
    reload();
    isreloading = false;
    // The firer gets this gun's smoke point while the gun is out, and on_disable takes it back.
    if (weaponfirer) weaponfirer->Position = muzzlesmoke;
    inventory = find_object_of_type<weaponselector>();
    weapon_slot::show_ammo(inventory.get(), currentammo, clipSize);
}

void genericShooter::on_disable() {
    if (weaponfirer) weaponfirer->Position.reset();
    ScopeSet(false);
    // Put away, the flash and casing timers end like the gun's coroutines do: no casing
    // from an old shot flies out at the next draw. The flash goes out rather than stay lit.
    if (muzzle_hide_at_ >= 0.0 && muzzle) muzzle->game_object()->set_active(false);
    // A negative time means that no flash is waiting to be hidden, so this must follow the test
    // above, which reads it.
    muzzle_hide_at_ = -1.0;
    for (auto& s : shells_) s = PendingShell{};
}

void genericShooter::start() {
    // The rounds loaded at the start become the magazine size, so currentammo must hold a full
    // magazine by now.
    clipSize = currentammo;
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
    if (myanimation) myanimation->stop();
    onstart();
}

void genericShooter::onstart() {
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    if (!weaponfirer && rayfirer) weaponfirer = rayfirer->get_component<raycastfire>();
    // Written on every draw, so the firer carries the numbers of the gun in hand and not those of
    // an earlier one.
    if (raycastfire* f = weaponfirer.get()) {
        f->inaccuracy = inaccuracy;
        f->damage = damage;
        f->range = range;
        f->force = force;
        f->projectilecount = projectilecount;
    }
    if (!inventory && player) {
        inventory = player->get_component<weaponselector>();
        if (inventory) inventory->InitCurrentWeaponAmmo(ammobag);
    }
    if (inventory) inventory->showAIM(false);
    show_ammo();
    if (myanimation) myanimation->stop();
    if (isreloading) {
        set_head_firing(false);
        reload();
        return;
    }
    if (clipShell) clipShell->game_object()->set_active(true);
    player_links::play_sound("Gun_Fire", readySound, false);
    if (myanimation && !readyAnim.empty()) myanimation->play(readyAnim);
    canaim = canfire = true;
    if (inventory) inventory->showAIM(true);
}

void genericShooter::update() {
    playercontroller* pc = playercontrol.get();
    const auto [in, sb, dt, step, running, fire_held] = weapon_slot::read_frame(speed, pc);
    Transform* t = transform();
    raycastfire* firer = weaponfirer.get();
    const bool startFire = rFire && rFire->startFire;

    // Stepped before any input is read, so effects that are due finish even in frames where the
    // gun cannot fire.
    step_effects(Time::time());

    // Reload on request.
    if (sb.button("Reload") && currentammo != clipSize && ammobag >= 1) reload();
    // The firer spreads this gun's shots by its current aim.
    if (firer) firer->inaccuracy = inaccuracy;
    // Zoom.
    weapon_slot::ease_zoom(weaponcamera.get(), nextField, weaponnextfield, dt);
    // The HUD's ammo count reads the drawn gun's magazine.
    if (inventory) inventory->currentammo = currentammo;
    // Grenade, at most one a second.
    if (sb.button_up("ThrowGrenade") && !clip_playing() && GernadeScrpt && GernadeScrpt->GernadeCount >= 1 &&
        inventory && Time::time_since_level_load() > inventory->lastGrenade + 1.0) {
        // The stamp is on the inventory, so the one second limit also holds across a switch to
        // another weapon that uses it. It is set before the throw starts, so the next frame cannot
        // start a second one.
        inventory->lastGrenade = static_cast<float>(Time::time_since_level_load());
        start_coroutine(weapon_slot::grenade_throw(*this));
    }
    // Melee, only while hurt.
    if (sb.button_up("Melee") && !clip_playing() && pc && pc->hitpoints != pc->maxhitpoints && meleeweapon &&
        !meleeweapon->game_object()->active_self()) {
        ClipPlayer* mp = meleeweapon->get_component<ClipPlayer>();
        start_coroutine(weapon_slot::melee_swing(*this, mp ? mp->clip_length(mp->default_clip) : 0.0f));
    }

    // Pose.
    if (retract) {
        // Retracting wins over sprint and aim, and drops the zoom as well.
        canaim = canfire = false;
        t->set_local_position(math::move_towards(t->local_position(), retractPos, 2.0f * step));
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
    } else if (!running || startFire || in.button("Fire1")) {
        if (!runAnim.empty() && isDemRun && clip_playing()) {
            // isDemRun remembers that a sprint came before, so the fade to idle is asked for once
            // and not on every standing frame.
            myanimation->cross_fade(idleAnim);
            isDemRun = false;
        }
        canfire = true;
        wantedrotation = Vec3(0.0f);
        const bool aim = ((in.button("Aim") && !running) || in.axis("Aim") > 0.1f) && canaim && !running;
        if (aim) {
            ScopeSet(true);
            // The firer has already been given its spread for this frame, so a change of aim
            // reaches it at the next update.
            inaccuracy = spreadAim;
            t->set_local_position(math::move_towards(t->local_position(), aimposition, step));
            nextField = aimFOV;
            weaponnextfield = weaponaimFOV;
            recoil = recoilAim;
        } else {
            ScopeSet(false);
            inaccuracy = spreadNormal;
            t->set_local_position(math::move_towards(t->local_position(), normalposition, step));
            nextField = normalFOV;
            weaponnextfield = weaponnormalFOV;
            recoil = recoilNormal;
        }
    } else {
        canfire = false;
        if (!runAnim.empty()) {
            t->set_local_position(math::move_towards(t->local_position(), normalposition, step));
            if (!clip_playing()) myanimation->cross_fade(runAnim);
        } else {
            t->set_local_position(math::move_towards(t->local_position(), runposition, step));
            // The tilt applies only to guns without a run clip. Where there is one, the clip
            // supplies the sprint look and the gun keeps its normal position.
            wantedrotation = Vec3(runXrotation, runYrotation, 0.0f);
        }
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
        isDemRun = true;
    }

    // Rotation; the trigger speeds the return to the ready pose.
    multiplier = in.button("Fire1") ? 10.0f : 3.0f;
    // fire refuses to shoot until this rotation has settled, so the faster rate shortens the wait
    // between pulling the trigger in a sprint and the first shot.
    t->set_local_rotation(math::slerp(t->local_rotation(), math::euler(wantedrotation), step * multiplier));

    // Empty.
    if (currentammo <= 0) {
        if (ammobag <= 0) {
            canfire = canreload = false;
            set_head_firing(false);
            // The empty sound is held back while myAudioSource is playing.
            if ((fire_held || startFire) && !(myAudioSource && myAudioSource->is_playing()))
                player_links::play_sound("Gun_Fire", emptySound, true);
        } else {
            // Asked for every frame while empty, and turned down by reload until the fire clip
            // ends.
            reload();
        }
    }

    // Trigger.
    if (!isreloading && canfire) {
        // weaponnextfield is copied from a setting, never computed, so the exact comparison is
        // reliable. The marker goes off when aiming begins.
        if (inventory) inventory->showAIM(weaponnextfield != weaponaimFOV);
        if (fire_held) {
            fire();
            if (firer) firer->isFireBtnPressed = true;
        } else {
            set_head_firing(false);
            if (firer) firer->isFireBtnPressed = false;
        }
        // May follow the call above in the same frame. Both go through the same shot timer check
        // in fire.
        if (startFire) fire();
    } else if (!running && inventory) {
        inventory->showAIM(false);
    }

    // A reload ends the head's firing pose.
    if (isreloading) set_head_firing(false);
}

void genericShooter::fire() {
    Transform* t = transform();
    // Another clip (the draw, a reload) holds the trigger; the fire clip only until the shot
    // timer says the next is due.
    const bool other_clip = clip_playing() && !myanimation->is_playing(fireAnim);
    const double now = Time::time();
    // All three tests must pass: no foreign clip, the timer due, and the gun level. A held trigger
    // simply tries again next frame, and the head leaves its firing pose meanwhile.
    if (other_clip || !shot_timer_.ready(now) || !rotation_settled(t->local_rotation())) {
        set_head_firing(false);
        return;
    }
    const float length = myanimation ? myanimation->clip_length(fireAnim) : 0.0f;
    // The gap between shots is the fire clip's length at its playing speed: a 0.2 second clip at
    // speed 2 gives 0.1 seconds. The lower limit on the speed prevents a division by zero.
    shot_timer_.fired(now, Time::delta_time(), length / std::max(fireAnimSpeed, 1e-3f));
    Vec3 p = t->local_position();
    // A small random step backwards, which the pose step in update then pulls in again.
    p.z += Random::range(-0.05f, -0.01f);
    t->set_local_position(p);

    muzzle_flash();

    if (raycastfire* f = weaponfirer.get()) {
        f->currentmuzzle = muzzle;
        // One trigger pull spends one round however many projectiles it sends: a projectilecount
        // of 8 calls firebullet 8 times.
        for (int i = 0; i < f->projectilecount; ++i) f->firebullet();
    }
    weapon_slot::play_fire(myanimation.get(), fireSound, fireAnim, fireAnimSpeed);

    --currentammo;
    if (inventory) weaponselector::show_number(inventory->ammotext.get(), currentammo);
    // Integer division: a magazine of 30 warns from 15 rounds down, and one of 7 from 3.
    // reload_sequence switches the warning off.
    if (currentammo <= clipSize / 2 && playercontrol && playercontrol->lowAmmoTM)
        playercontrol->lowAmmoTM->set_active(true);

    // Casing after its delay.
    for (auto& s : shells_) {
        if (s.used) continue;
        // The first free slot takes the casing. If all are busy the loop ends without one, and the
        // shot itself is unaffected.
        s.used = true;
        s.at = Time::time() + shellejectdelay;
        s.made.reset();
        s.made_frame = 0;
        break;
    }

    if (currentammo <= 0) reload();
}

void genericShooter::muzzle_flash() {
    if (muzzlesmoke)
        if (auto* ps = muzzlesmoke->get_component<ParticleSystem>()) ps->emit(1);
    if (muzzle) {
        // A random roll about the barrel's axis keeps repeated flashes from looking alike.
        muzzle->set_local_rotation(math::euler(0.0f, 0.0f, Random::range(0.0f, 360.0f)));
        muzzle->game_object()->set_active(true);
        // A new shot moves the deadline, so in rapid fire the flash stays lit until 0.05 seconds
        // after the last one.
        muzzle_hide_at_ = Time::time() + 0.05;
    }
}

// Moves each casing slot through its stages: waiting with made_frame at 0, created with the frame
// noted, flung out on a later frame, then free again. The small tolerance on the times absorbs
// rounding in the sums.
void genericShooter::step_effects(double now) {
    if (muzzle_hide_at_ >= 0.0 && now >= muzzle_hide_at_ - 1e-9) {
        muzzle_hide_at_ = -1.0;
        if (muzzle) muzzle->game_object()->set_active(false);
    }
    const std::uint64_t frame = Time::frame_count();
    for (auto& s : shells_) {
        if (!s.used) continue;
        if (s.made_frame == 0) {
            if (now < s.at - 1e-9) continue;
            GameObject* c = (shell && shellPos) ? instantiate(shell, shellPos->position(), shellPos->rotation()) : nullptr;
            if (!c) {
                // The slot must be released here, or it would stay taken and retry on every frame.
                s.used = false;  // no casing: the sequence ends here
                continue;
            }
            s.made = c;
            s.made_frame = frame;
            continue;
        }
        // Keeps creation and push in separate frames, as the stored frame number must have passed.
        if (frame <= s.made_frame) continue;
        // One frame after it appears the casing is flung out.
        if (GameObject* c = s.made.get()) {
            // The casing is read back through its reference, as it may have been removed since it
            // was created.
            if (auto* rb = c->get_component<Rigidbody>()) {
                rb->add_relative_force(Vec3(60.0f, 70.0f, 0.0f));
                rb->add_relative_torque(Vec3(500.0f, 20.0f, 800.0f));
            }
            c->transform()->set_local_rotation(transform()->local_rotation() *
                                               math::euler(0.0f, Random::range(-90.0f, 90.0f), 0.0f));
            // The head's firing pose starts here, with the casing's flight, and not in fire.
            set_head_firing(true);
        }
        // Freed even if the casing was gone, so the slot can serve a later shot.
        s.used = false;
        s.made.reset();
        s.made_frame = 0;
    }
}

void genericShooter::reload() {
    // Without a ClipPlayer there is no reload at all, as its clip sets the length. The other tests
    // make repeated calls from update harmless.
    if (!myanimation || clip_playing() || !canreload || isreloading) return;
    start_coroutine(reload_sequence(myanimation->clip_length(reloadAnim)));
    player_links::play_sound("Gun_Reload", reloadSound, false);
    if (!reloadAnim.empty()) myanimation->play(reloadAnim);
}

Coroutine genericShooter::reload_sequence(float L) {
    playercontroller* pc = playercontrol.get();
    if (pc && pc->lowAmmoTM) pc->lowAmmoTM->set_active(false);
    weapon_slot::hold_for_reload(pc, inventory.get(), true);
    const int remembered = currentammo;
    (void)remembered;  // the lower limit clipSize - remembered never binds
    isreloading = true;
    canaim = false;
    co_await seconds(L / 2.0f);
    // Loads the smaller of magazine size and reserve: with clipSize 30, a reserve of 90 gives 30
    // and a reserve of 12 gives 12. This happens halfway through the clip, and the gun stays
    // locked for the second half.
    currentammo = clipSize < ammobag ? clipSize : ammobag;
    if (inventory) {
        inventory->UpdateCurrentWeaponAmmo(ammobag);
        show_ammo();
    }
    co_await seconds(L / 2.0f);
    isreloading = false;
    canaim = true;
    // Releases the hold taken at the start. The links are read again because the waits may have
    // outlived the objects behind them.
    weapon_slot::hold_for_reload(playercontrol.get(), inventory.get(), false);
    if (playercontrol && playercontrol->reloadingTM) playercontrol->reloadingTM->set_active(false);
}

void genericShooter::ScopeSet(bool Val) {
    if (!ISSniper || Scope.empty() || !Scope[0]) return;
    // update calls this every frame, so the object is switched only when its state really changes.
    if (Scope[0]->active_self() != Val) Scope[0]->set_active(Val);
}

Coroutine genericShooter::firedelayed(float waitTime) {
    co_await seconds(waitTime);
    // Tested after the wait, since the firer may have gone in the meantime.
    if (weaponfirer) weaponfirer->fireMelee();
}
