#pragma once
// What every weapon slot (the guns, the crossbow, the grenade launcher) does the same way:
// the messages the selector sends, the frame's input, the zoom, the ammo texts, the fire
// clip, the reload hold and the two borrowed actions that put the weapon away for a moment.
// Each slot keeps its own fields and its own rules (what a reload takes, when it may fire).

#include <string>

#include "engine/anim/clip_player.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/player/throwgrenade.h"

class playercontroller;
class weaponselector;

namespace weapon_slot {

/// "doNormal" draws the slot, "doRetract" plays its put-away clip, "pickAmmo" sets its
/// reserve; "fire" and "reload" are operations by name.
template <class W>
void answer_messages(W& w, void (W::*draw)(), int W::*reserve) {
    w.on_message("doNormal", [&w, draw](const engine::MessageArg&) { (w.*draw)(); });
    w.on_message("doRetract", [&w](const engine::MessageArg&) {
        if (w.myanimation && !w.hideAnim.empty()) w.myanimation->play(w.hideAnim);
    });
    w.on_message("pickAmmo", [&w, reserve](const engine::MessageArg& a) { w.*reserve = engine::arg_as<int>(a, w.*reserve); });
    w.expose("fire", [&w] { w.fire(); });
    w.expose("reload", [&w] { w.reload(); });
}

/// One frame's controls as a slot reads them.
struct Frame {
    const engine::VirtualInput& touch;    // stick, fire and aim
    const engine::VirtualInput& buttons;  // reload, grenade, melee
    float dt;
    float step;  // the slot's pose speed times dt
    bool running;
    bool fire_held;
};
Frame read_frame(float speed, const playercontroller* pc);

/// Eases the main camera and the weapon camera towards the slot's fields of view.
void ease_zoom(engine::Camera* weapon_camera, float field, float weapon_field, float dt);

/// Loaded rounds in the ammo text, `other` (reserve or magazine size) in the clip text.
void show_ammo(weaponselector* inventory, int loaded, int other);

/// When the next shot may start: one shot per fire clip (its length over its speed). The
/// time a shot was due before the frame that fired it counts towards the next, so a held
/// trigger fires at the clip's own rate instead of rounding each shot up to whole frames
/// (at 60 fps a 0.1 s clip would fire every 7th frame, and every fire-rate level short of a
/// whole frame would change nothing). A trigger let go for longer than a frame carries nothing.
struct ShotTimer {
    double next_at = -1e300;
    bool ready(double now) const { return now >= next_at - 1e-6; }
    void fired(double now, double frame, double period) {
        const bool due_within_frame = next_at > now - frame - 1e-9 && next_at <= now + 1e-6;
        next_at = (due_within_frame ? next_at : now) + period;
    }
};

/// The shot's sound and its clip at the slot's fire speed, started over (a shot due before
/// the last frame of the previous clip ends restarts it).
void play_fire(engine::ClipPlayer* clips, const engine::ClipRef& sound, const std::string& anim, float speed);

/// While a reload runs the player can neither climb nor switch weapons.
void hold_for_reload(playercontroller* pc, weaponselector* inventory, bool held);

/// A slot's first draw takes the player's selector and gives it the slot's reserve.
void first_draw(bool& first, engine::Transform* player, engine::Ref<weaponselector>& inventory, int reserve);

/// Puts the weapon away while the grenade rig throws, then brings it back.
template <class W>
engine::Coroutine grenade_throw(W& w) {
    w.canfire = false;
    w.retract = true;
    if (w.grenadethrower) w.grenadethrower->game_object()->set_active(true);
    if (w.GernadeScrpt) w.GernadeScrpt->throwstuff();
    co_await engine::seconds(1.2f);
    w.retract = false;
    w.canaim = w.canfire = true;
    if (w.grenadethrower) w.grenadethrower->game_object()->set_active(false);
}

/// Puts the weapon away for one swing of the melee weapon.
template <class W>
engine::Coroutine melee_swing(W& w, float length) {
    if (!w.meleeweapon || w.meleeweapon->game_object()->active_self()) co_return;
    w.retract = true;
    w.canfire = false;
    w.meleeweapon->game_object()->set_active(true);
    w.meleeweapon->game_object()->broadcast_message("melee");
    co_await engine::seconds(length);
    w.retract = false;
    w.canaim = w.canfire = true;
    if (w.meleeweapon) w.meleeweapon->game_object()->set_active(false);
}

}  // namespace weapon_slot
