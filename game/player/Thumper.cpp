/*
 * Runs a launcher slot with a magazine and a reserve. The constructor wires draw and ammo to the
 * messages weapon_slot answers, and awake gathers the components the rest relies on. Each frame,
 * update picks a pose and zoom, then decides whether fire or reload may run. Both of these back
 * out while a clip plays, so the animation sets the pace, and isreloading bars them while
 * reload_sequence moves the rounds. Optional links are tested before use, so a slot with parts
 * unset still runs.
 */
#include "game/player/Thumper.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/player/GernadeLauncher_GernadeOBJ.h"
#include "game/player/camerarotate.h"
#include "game/player/player_links.h"
#include "game/player/playercontroller.h"
#include "game/player/weaponselector.h"
#include "game/player/weapon_slot.h"

using namespace engine;

Thumper::Thumper() {
    weapon_slot::answer_messages(*this, &Thumper::draw, &Thumper::ammo);
}

void Thumper::show_ammo() {
    weapon_slot::show_ammo(inventory.get(), currentammo, ammo);
}

void Thumper::awake() {
    if (player) playercontrol = player->get_component<playercontroller>();
    myanimation = get_component<ClipPlayer>();
    if (recoilCamera) cameracontroller = recoilCamera->get_component<camerarotate>();
}

void Thumper::on_enable() {
    // Cleared on each enable, since a flag left over from an interrupted reload would keep
    // blocking both fire and reload. The inventory is looked up before show_ammo, which hands it
    // on.
    isreloading = false;
    inventory = find_object_of_type<weaponselector>();
    show_ammo();
}

void Thumper::start() {
    if (myanimation) myanimation->stop();
    draw();
}

void Thumper::draw() {
    if (myAudioSource) myAudioSource->stop();
    weapon_slot::first_draw(first_draw_, player.get(), inventory, ammo);
    if (myanimation) myanimation->stop();
    player_links::play_sound("Gun_Fire", readySound, false);
    if (myanimation && !readyAnim.empty()) myanimation->play(readyAnim);
    canfire = true;
    show_ammo();
    if (inventory) inventory->showAIM(true);
}

void Thumper::update() {
    const auto [in, sb, dt, step, running, fire_held] = weapon_slot::read_frame(speed, playercontrol.get());
    Transform* t = transform();

    if (sb.button("Reload") && currentammo < clipSize && ammo >= 1) reload();
    weapon_slot::ease_zoom(weaponcamera.get(), nextField_, weaponnextfield_, dt);
    if (inventory) inventory->currentammo = currentammo;

    Vec3 wanted(0.0f);
    if (running && !in.button("Fire1")) {
        // Sprinting lowers the weapon and bars firing, but holding Fire1 takes the other branch
        // and brings it up again. canfire is rewritten every frame here, so a value set elsewhere
        // lasts only until the next update.
        canfire = false;
        t->set_local_position(math::move_towards(t->local_position(), runposition, step));
        wanted = Vec3(runXrotation, 0.0f, 0.0f);
        nextField_ = normalFOV;
        weaponnextfield_ = weaponnormalFOV;
    } else {
        canfire = true;
        const bool aim = (in.button("Aim") || in.axis("Aim") > 0.1f) && !isreloading;
        t->set_local_position(math::move_towards(t->local_position(), aim ? aimposition : normalposition, step));
        nextField_ = aim ? aimFOV : normalFOV;
        weaponnextfield_ = aim ? weaponaimFOV : weaponnormalFOV;
    }
    t->set_local_rotation(math::slerp(t->local_rotation(), math::euler(wanted), step * 3.0f));

    if (currentammo <= 0) {
        if (ammo <= 0) {
            // With magazine and reserve both empty, a held trigger only asks for the empty sound.
            // The return leaves the aim marker as it was.
            if (fire_held && !isreloading) player_links::play_sound("Gun_Fire", emptySound, true);
            return;
        }
        // Asked for on every frame while the magazine is empty. reload turns the call down while a
        // clip plays or a reload is under way, so the repeats start nothing twice.
        reload();
    }
    if (isreloading || !canfire) {
        if (inventory && !running) inventory->showAIM(false);
        return;
    }
    // The exact float comparison works because weaponnextfield_ is copied straight from one of the
    // two settings and never computed. It turns false as soon as aiming starts, not when the zoom
    // finishes.
    if (inventory) inventory->showAIM(weaponnextfield_ != weaponaimFOV);
    if (fire_held) fire();
}

void Thumper::fire() {
    if (clip_playing() || currentammo <= 0 || isreloading) return;
    Transform* t = transform();
    Vec3 p = t->local_position();
    // A random step back of 0.04 to 0.08 units. Nothing undoes it here: update's move_towards
    // draws the weapon back to its pose over the next frames.
    p.z += Random::range(-0.08f, -0.04f);
    t->set_local_position(p);
    // Scaled by frame time: recoil 8 on a 0.02 second frame adds 8 * 0.02 * 20 = 3.2 to the pitch.
    if (cameracontroller) cameracontroller->rotationY += recoil * Time::delta_time() * 20.0f;
    if (projectile && projectilePos) {
        if (GameObject* g = instantiate(projectile, projectilePos->position(), projectilePos->rotation())) {
            if (auto* obj = g->get_component<GernadeLauncher_GernadeOBJ>()) obj->SetGameManagerOBJ(GameManagerOBJ_val.get());
            if (auto* rb = g->get_component<Rigidbody>()) rb->add_relative_force(launchForce);
        }
    }
    weapon_slot::play_fire(myanimation.get(), fireSound, fireAnim, fireAnimSpeed);
    --currentammo;
    show_ammo();
    // If the fire clip is playing, this call returns at once and update tries again until the clip
    // has ended.
    if (currentammo <= 0) reload();
}

void Thumper::reload() {
    if (clip_playing() || isreloading || ammo <= 0 || currentammo >= clipSize) return;
    const float L = myanimation ? myanimation->clip_length(reloadAnim) : 0.0f;
    start_coroutine(reload_sequence(L));
    player_links::play_sound("Gun_Reload", reloadSound, false);
    if (myanimation && !reloadAnim.empty()) myanimation->play(reloadAnim);
}

Coroutine Thumper::reload_sequence(float L) {
    weapon_slot::hold_for_reload(playercontrol.get(), inventory.get(), true);
    isreloading = true;
    // Rounds change hands 60% of the way through the clip, and the weapon stays locked for the
    // other 40%. Without a ClipPlayer the length is 0, so neither wait adds time.
    co_await seconds(0.6f * L);
    // Capped by both the gap and the reserve, so the total stays the same: 0 loaded of 1 with 12
    // in reserve takes 1, leaving 1 and 11.
    const int take = std::min(clipSize - currentammo, ammo);
    currentammo += take;
    ammo -= take;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    show_ammo();
    co_await seconds(0.4f * L);
    isreloading = false;
    weapon_slot::hold_for_reload(playercontrol.get(), inventory.get(), false);
}
