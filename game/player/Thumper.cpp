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

using namespace engine;

Thumper::Thumper() {
    on_message("doNormal", [this](const MessageArg&) { draw(); });
    on_message("doRetract", [this](const MessageArg&) {
        if (myanimation && !hideAnim.empty()) myanimation->play(hideAnim);
    });
    on_message("pickAmmo", [this](const MessageArg& a) { ammo = arg_as<int>(a, ammo); });
    expose("fire", [this] { fire(); });
    expose("reload", [this] { reload(); });
}

void Thumper::show_ammo() {
    if (!inventory) return;
    weaponselector::show_number(inventory->ammotext.get(), currentammo);
    weaponselector::show_number(inventory->clipSizeTM.get(), ammo);
}

void Thumper::awake() {
    if (player) playercontrol = player->get_component<playercontroller>();
    myanimation = get_component<ClipPlayer>();
    if (recoilCamera) cameracontroller = recoilCamera->get_component<camerarotate>();
}

void Thumper::on_enable() {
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
    if (first_draw_ && player) {
        first_draw_ = false;
        inventory = player->get_component<weaponselector>();
        if (inventory) inventory->InitCurrentWeaponAmmo(ammo);
    }
    if (myanimation) myanimation->stop();
    player_links::play_sound("Gun_Fire", readySound, false);
    if (myanimation && !readyAnim.empty()) myanimation->play(readyAnim);
    canfire = true;
    show_ammo();
    if (inventory) inventory->showAIM(true);
}

void Thumper::update() {
    const VirtualInput& in = input().touch_controls();
    const VirtualInput& sb = input().screen_buttons();
    const float dt = Time::delta_time();
    const float step = speed * dt;
    Transform* t = transform();
    const bool running = playercontrol && playercontrol->running;
    const bool fire_held = in.button("Fire1") || in.axis("Fire1") > 0.1f;

    if (sb.button("Reload") && currentammo < clipSize && ammo >= 1) reload();
    if (Camera* main = Camera::main()) main->field_of_view = math::lerp(main->field_of_view, nextField_, 2.0f * dt);
    if (weaponcamera) weaponcamera->field_of_view = math::lerp(weaponcamera->field_of_view, weaponnextfield_, 2.0f * dt);
    if (inventory) inventory->currentammo = currentammo;

    Vec3 wanted(0.0f);
    if (running && !in.button("Fire1")) {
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
            if (fire_held && !isreloading) player_links::play_sound("Gun_Fire", emptySound, true);
            return;
        }
        reload();
    }
    if (isreloading || !canfire) {
        if (inventory && !running) inventory->showAIM(false);
        return;
    }
    if (inventory) inventory->showAIM(weaponnextfield_ != weaponaimFOV);
    if (fire_held) fire();
}

void Thumper::fire() {
    if (clip_playing() || currentammo <= 0 || isreloading) return;
    Transform* t = transform();
    Vec3 p = t->local_position();
    p.z += Random::range(-0.08f, -0.04f);
    t->set_local_position(p);
    if (cameracontroller) cameracontroller->rotationY += recoil * Time::delta_time() * 20.0f;
    if (projectile && projectilePos) {
        if (GameObject* g = instantiate(projectile, projectilePos->position(), projectilePos->rotation())) {
            if (auto* obj = g->get_component<GernadeLauncher_GernadeOBJ>()) obj->SetGameManagerOBJ(GameManagerOBJ_val.get());
            if (auto* rb = g->get_component<Rigidbody>()) rb->add_relative_force(launchForce);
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

void Thumper::reload() {
    if (clip_playing() || isreloading || ammo <= 0 || currentammo >= clipSize) return;
    const float L = myanimation ? myanimation->clip_length(reloadAnim) : 0.0f;
    start_coroutine(reload_sequence(L));
    player_links::play_sound("Gun_Reload", reloadSound, false);
    if (myanimation && !reloadAnim.empty()) myanimation->play(reloadAnim);
}

Coroutine Thumper::reload_sequence(float L) {
    if (playercontrol) playercontrol->canclimb = false;
    if (inventory) inventory->canswitch = false;
    isreloading = true;
    co_await seconds(0.6f * L);
    const int take = std::min(clipSize - currentammo, ammo);
    currentammo += take;
    ammo -= take;
    if (inventory) inventory->UpdateCurrentWeaponAmmo(ammo);
    show_ammo();
    co_await seconds(0.4f * L);
    isreloading = false;
    if (inventory) inventory->canswitch = true;
    if (playercontrol) playercontrol->canclimb = true;
}
