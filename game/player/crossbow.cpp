/*
 * Drives a bow slot whose update reads input, starts grenade and melee coroutines, picks a pose,
 * and only then lets fire or reload run. A shot hides the loaded arrow, launches a separate
 * projectile and spends a round. reload starts the coroutine that refills the magazine and shows
 * the arrow again. canfire, canaim and isreloading are shared between these steps, and update
 * settles canfire before it tests the trigger.
 */
#include "game/player/crossbow.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/player/Crossbow_ArrowOBj.h"
#include "game/player/camerarotate.h"
#include "game/player/player_links.h"
#include "game/player/playercontroller.h"
#include "game/player/throwgrenade.h"
#include "game/player/weaponselector.h"
#include "game/player/weapon_slot.h"

using namespace engine;

crossbow::crossbow() {
    weapon_slot::answer_messages(*this, &crossbow::draw, &crossbow::ammo);
}

void crossbow::show_ammo() {
    if (inventory) weaponselector::show_number(inventory->ammotext.get(), currentammo);
}

void crossbow::awake() {
    if (player) playercontrol = player->get_component<playercontroller>();
    myanimation = get_component<ClipPlayer>();
    if (recoilCamera) cameracontroller = recoilCamera->get_component<camerarotate>();
    // The throw rig is hidden between throws, so the search is told to include inactive objects.
    GernadeScrpt = find_object_of_type<throwgrenade>(true);
}

void crossbow::on_enable() {
    // A flag left set by an interrupted reload would make reload refuse and update stop before the
    // trigger.
    isreloading = false;
    inventory = find_object_of_type<weaponselector>();
    weapon_slot::show_ammo(inventory.get(), currentammo, clipSize);
}

void crossbow::start() {
    // The rounds loaded at the start define the magazine size, replacing whatever clipSize was set
    // to. Changing currentammo before this point therefore changes every later reload.
    clipSize = currentammo;
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
    if (myanimation) myanimation->stop();
    draw();
}

void crossbow::draw() {
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    weapon_slot::first_draw(first_draw_, player.get(), inventory, ammo);
    if (inventory) inventory->showAIM(false);
    if (myanimation) myanimation->stop();
    if (isreloading) {
        reload();
        return;
    }
    if (arrow) arrow->game_object()->set_active(true);
    player_links::play_sound("Gun_Fire", readySound, false);
    if (myanimation && !readyAnim.empty()) myanimation->play(readyAnim);
    canaim = canfire = true;
}

void crossbow::update() {
    const auto [in, sb, dt, step, running, fire_held] = weapon_slot::read_frame(speed, playercontrol.get());
    Transform* t = transform();

    if (sb.button("Reload") && currentammo != clipSize && ammo >= 1) reload();
    weapon_slot::ease_zoom(weaponcamera.get(), nextField, weaponnextfield, dt);
    if (inventory) inventory->currentammo = currentammo;

    // The time of the last throw is kept on the inventory, not on the bow, so the one second wait
    // carries over to other weapons using the same field. It is stamped before the coroutine
    // starts, so the next frame already sees it.
    if (sb.button_up("ThrowGrenade") && !clip_playing() && canfire && GernadeScrpt && GernadeScrpt->GernadeCount >= 1 &&
        inventory && Time::time_since_level_load() > inventory->lastGrenade + 1.0) {
        inventory->lastGrenade = static_cast<float>(Time::time_since_level_load());
        start_coroutine(weapon_slot::grenade_throw(*this));
    }
    // Melee while held, whatever the health.
    if (sb.button("Melee") && !clip_playing() && canfire && meleeweapon && !meleeweapon->game_object()->active_self()) {
        ClipPlayer* mp = meleeweapon->get_component<ClipPlayer>();
        // A melee object without a ClipPlayer passes a length of 0.
        start_coroutine(weapon_slot::melee_swing(*this, mp ? mp->clip_length(mp->default_clip) : 0.0f));
    }

    if (retract) {
        // Retracting overrides sprint and aim. It moves by frame time alone, 5 units a second,
        // where the other poses use step.
        canaim = canfire = false;
        t->set_local_position(math::move_towards(t->local_position(), retractPos, 5.0f * dt));
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
    } else if (!running || in.button("Fire1")) {
        // Reached when not running, or when Fire1 is held during a sprint. In the second case the
        // bow comes up to the normal pose, since aiming still demands that the player is not
        // running.
        canfire = true;
        wantedrotation = Vec3(0.0f);
        if ((in.button("Aim") || in.axis("Aim") > 0.1f) && canaim && !running) {
            t->set_local_position(math::move_towards(t->local_position(), aimposition, step));
            nextField = aimFOV;
            weaponnextfield = weaponaimFOV;
        } else {
            t->set_local_position(math::move_towards(t->local_position(), normalposition, step));
            nextField = normalFOV;
            weaponnextfield = weaponnormalFOV;
        }
    } else {
        canfire = false;
        t->set_local_position(math::move_towards(t->local_position(), runposition, step));
        wantedrotation = Vec3(runXrotation, runYrotation, 0.0f);
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
    }
    t->set_local_rotation(math::slerp(t->local_rotation(), math::euler(wantedrotation), step * 3.0f));

    if (currentammo <= 0) {
        if (ammo <= 0) {
            // Nothing loaded and nothing in reserve: firing is barred, and canreload comes back on
            // only in a frame where the trigger is up or myAudioSource is playing. Otherwise the
            // empty sound is requested.
            canfire = canreload = false;
            if (!fire_held || (myAudioSource && myAudioSource->is_playing()))
                canreload = true;
            else
                player_links::play_sound("Gun_Fire", emptySound, true);
        } else {
            // Runs every frame while empty. The guards in reload let just one attempt through,
            // once no clip is playing.
            reload();
        }
    }

    if (isreloading || !canfire) {
        if (inventory) inventory->showAIM(false);
        return;
    }
    if (inventory) inventory->showAIM(weaponnextfield != weaponaimFOV);
    if (fire_held) fire();
}

void crossbow::fire() {
    // The playing clip is the rate limit: a held trigger cannot shoot again until the fire clip
    // has ended.
    if (clip_playing()) return;
    Transform* t = transform();
    Vec3 p = t->local_position();
    p.z += Random::range(-0.05f, -0.01f);
    t->set_local_position(p);
    // With recoil 5 and a 0.02 second frame this adds 5 * 0.02 * 20 = 2 to the pitch.
    if (cameracontroller) cameracontroller->rotationY += recoil * Time::delta_time() * 20.0f;
    // The loaded arrow is only for show. It disappears as the flying one is created, and
    // reload_sequence brings it back.
    if (arrow) arrow->game_object()->set_active(false);
    if (projectile && projectilePos) {
        if (GameObject* a = instantiate(projectile, projectilePos->position(), projectilePos->rotation())) {
            if (auto* obj = a->get_component<Crossbow_ArrowOBj>()) obj->SetGameManagerOBJ(GameManagerOBJ_val.get());
            if (auto* rb = a->get_component<Rigidbody>()) rb->add_relative_force(Vec3(0.0f, 125.0f, 500.0f));
        }
    }
    weapon_slot::play_fire(myanimation.get(), fireSound, fireAnim, fireAnimSpeed);
    --currentammo;
    show_ammo();
    // The fire clip may still hold reload off here, in which case update repeats the request.
    if (currentammo <= 0) reload();
}

void crossbow::reload() {
    if (clip_playing() || !canreload || isreloading) return;
    const float L = myanimation ? myanimation->clip_length(reloadAnim) : 0.0f;
    start_coroutine(reload_sequence(L));
    show_ammo();
    player_links::play_sound("Gun_Reload", reloadSound, false);
    if (myanimation && !reloadAnim.empty()) myanimation->play(reloadAnim);
}

Coroutine crossbow::reload_sequence(float L) {
    weapon_slot::hold_for_reload(playercontrol.get(), inventory.get(), true);
    isreloading = true;
    canaim = false;
    co_await seconds(0.6f * L);
    // A whole magazine's worth leaves the reserve, whatever was still loaded.
    currentammo = std::min(clipSize, ammo);
    // currentammo has to be set before the reserve drops, because both lines read the same ammo.
    // With clipSize 20, a reserve of 50 loads 20 and leaves 30, and a reserve of 8 loads 8 and
    // leaves 0.
    ammo -= std::min(clipSize, ammo);
    if (arrow) arrow->game_object()->set_active(true);
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    co_await seconds(0.4f * L);
    isreloading = false;
    canaim = true;
    weapon_slot::hold_for_reload(playercontrol.get(), inventory.get(), false);
}
