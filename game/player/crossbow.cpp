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

using namespace engine;

crossbow::crossbow() {
    on_message("doNormal", [this](const MessageArg&) { draw(); });
    on_message("doRetract", [this](const MessageArg&) {
        if (myanimation && !hideAnim.empty()) myanimation->play(hideAnim);
    });
    on_message("pickAmmo", [this](const MessageArg& a) { ammo = arg_as<int>(a, ammo); });
    expose("fire", [this] { fire(); });
    expose("reload", [this] { reload(); });
}

void crossbow::show_ammo() {
    if (inventory) weaponselector::show_number(inventory->ammotext.get(), currentammo);
}

void crossbow::awake() {
    if (player) playercontrol = player->get_component<playercontroller>();
    myanimation = get_component<ClipPlayer>();
    if (recoilCamera) cameracontroller = recoilCamera->get_component<camerarotate>();
    GernadeScrpt = find_object_of_type<throwgrenade>(true);
}

void crossbow::on_enable() {
    isreloading = false;
    inventory = find_object_of_type<weaponselector>();
    if (inventory) {
        weaponselector::show_number(inventory->clipSizeTM.get(), clipSize);
        weaponselector::show_number(inventory->ammotext.get(), currentammo);
    }
}

void crossbow::start() {
    clipSize = currentammo;
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
    if (myanimation) myanimation->stop();
    draw();
}

void crossbow::draw() {
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    if (first_draw_ && player) {
        first_draw_ = false;
        inventory = player->get_component<weaponselector>();
        if (inventory) inventory->InitCurrentWeaponAmmo(ammo);
    }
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
    const VirtualInput& in = input().touch_controls();
    const VirtualInput& sb = input().screen_buttons();
    const float dt = Time::delta_time();
    const float step = speed * dt;
    Transform* t = transform();
    const bool running = playercontrol && playercontrol->running;
    const bool fire_held = in.button("Fire1") || in.axis("Fire1") > 0.1f;

    if (sb.button("Reload") && currentammo != clipSize && ammo >= 1) reload();
    if (Camera* main = Camera::main()) main->field_of_view = math::lerp(main->field_of_view, nextField, 2.0f * dt);
    if (weaponcamera) weaponcamera->field_of_view = math::lerp(weaponcamera->field_of_view, weaponnextfield, 2.0f * dt);
    if (inventory) inventory->currentammo = currentammo;

    if (sb.button_up("ThrowGrenade") && !clip_playing() && canfire && GernadeScrpt && GernadeScrpt->GernadeCount >= 1 &&
        inventory && Time::time_since_level_load() > inventory->lastGrenade + 1.0) {
        inventory->lastGrenade = static_cast<float>(Time::time_since_level_load());
        start_coroutine(grenade_sequence());
    }
    // Melee while held, whatever the health.
    if (sb.button("Melee") && !clip_playing() && canfire && meleeweapon && !meleeweapon->game_object()->active_self()) {
        ClipPlayer* mp = meleeweapon->get_component<ClipPlayer>();
        start_coroutine(melee_sequence(mp ? mp->clip_length(mp->default_clip) : 0.0f));
    }

    if (retract) {
        canaim = canfire = false;
        t->set_local_position(math::move_towards(t->local_position(), retractPos, 5.0f * dt));
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
    } else if (!running || in.button("Fire1")) {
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
            canfire = canreload = false;
            if (!fire_held || (myAudioSource && myAudioSource->is_playing()))
                canreload = true;
            else
                player_links::play_sound("Gun_Fire", emptySound, true);
        } else {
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
    if (clip_playing()) return;
    Transform* t = transform();
    Vec3 p = t->local_position();
    p.z += Random::range(-0.05f, -0.01f);
    t->set_local_position(p);
    if (cameracontroller) cameracontroller->rotationY += recoil * Time::delta_time() * 20.0f;
    if (arrow) arrow->game_object()->set_active(false);
    if (projectile && projectilePos) {
        if (GameObject* a = instantiate(projectile, projectilePos->position(), projectilePos->rotation())) {
            if (auto* obj = a->get_component<Crossbow_ArrowOBj>()) obj->SetGameManagerOBJ(GameManagerOBJ_val.get());
            if (auto* rb = a->get_component<Rigidbody>()) rb->add_relative_force(Vec3(0.0f, 125.0f, 500.0f));
        }
    }
    player_links::play_sound("Gun_Fire", fireSound, false);
    if (myanimation && !fireAnim.empty()) {
        myanimation->set_speed(fireAnim, fireAnimSpeed);
        myanimation->play(fireAnim);
    }
    --currentammo;
    show_ammo();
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
    if (playercontrol) playercontrol->canclimb = false;
    if (inventory) inventory->canswitch = false;
    isreloading = true;
    canaim = false;
    co_await seconds(0.6f * L);
    // A whole magazine's worth leaves the reserve, whatever was still loaded.
    currentammo = std::min(clipSize, ammo);
    ammo -= std::min(clipSize, ammo);
    if (arrow) arrow->game_object()->set_active(true);
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    co_await seconds(0.4f * L);
    isreloading = false;
    canaim = true;
    if (inventory) inventory->canswitch = true;
    if (playercontrol) playercontrol->canclimb = true;
}

Coroutine crossbow::grenade_sequence() {
    canfire = false;
    retract = true;
    if (grenadethrower) grenadethrower->game_object()->set_active(true);
    if (GernadeScrpt) GernadeScrpt->throwstuff();
    co_await seconds(1.2f);
    retract = false;
    canaim = canfire = true;
    if (grenadethrower) grenadethrower->game_object()->set_active(false);
}

Coroutine crossbow::melee_sequence(float length) {
    if (!meleeweapon || meleeweapon->game_object()->active_self()) co_return;
    retract = true;
    canfire = false;
    meleeweapon->game_object()->set_active(true);
    meleeweapon->game_object()->broadcast_message("melee");
    co_await seconds(length);
    retract = false;
    canaim = canfire = true;
    if (meleeweapon) meleeweapon->game_object()->set_active(false);
}
