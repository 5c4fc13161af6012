/*
 * Runs a two-grip melee weapon frame by frame. draw() readies it and hands its hit settings to the
 * ray firer; update() then moves the model between its rest, run and put-away poses, starts
 * grenade throws and calls fire() while the trigger or auto-fire is on. fire() starts the swing
 * and sets strike_at_, and a later update() sends the melee ray when that time comes. A playing
 * clip acts as the lock: it holds off grip switches, grenades and, unless it is a swing whose
 * timer is ready, new swings.
 */
#include "game/player/knife.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/player/playercontroller.h"
#include "game/player/raycastfire.h"
#include "game/player/throwgrenade.h"
#include "game/player/weaponselector.h"

using namespace engine;

knife::knife() {
    on_message("doNormal", [this](const MessageArg&) {
        retract = false;
        draw();
    });
    on_message("doRetract", [this](const MessageArg&) {
        if (myanimation) myanimation->play(isA ? hideA : hideB);
    });
    expose("doswitch", [this] { doswitch(); });
    expose("fire", [this] { fire(); });
}

void knife::awake() {
    if (rayfirer) weaponfirer = rayfirer->get_component<raycastfire>();
    if (player) playercontrol = player->get_component<playercontroller>();
    myanimation = get_component<ClipPlayer>();
    rFire = find_object_of_type<raycastfire>();
    GernadeScrpt = find_object_of_type<throwgrenade>(true);
}

void knife::on_enable() {
    if (rFire) rFire->range = 2.0f;
}

// Puts back a fixed 100, whatever the range was before, and drops a strike still waiting, so a
// swing cut short by putting the knife away does not land when it comes out again.
void knife::on_disable() {
    if (rFire) rFire->range = 100.0f;
    strike_at_ = -1.0;
}

void knife::start() {
    if (myanimation) myanimation->stop();
    draw();
}

// Also runs on each doNormal message, so the hit settings are pushed again in case something else
// changed them on the firer meanwhile.
void knife::draw() {
    if (myAudioSource) myAudioSource->stop();
    if (fireAudioSource) fireAudioSource->stop();
    retract = false;
    if (myanimation) myanimation->stop();
    if (raycastfire* f = weaponfirer.get()) {
        f->inaccuracy = inaccuracy;
        f->damage = damage;
        f->range = range;
        f->force = force;
        f->projectilecount = 1;
    }
    if (first_draw_ && player) {
        first_draw_ = false;
        inventory = player->get_component<weaponselector>();
        if (inventory) inventory->InitCurrentWeaponAmmo(-1);
    }
    if (inventory) inventory->showAIM(false);
    if (myAudioSource && readySound) myAudioSource->play_one_shot(readySound);
    if (myanimation && !readytoA.empty()) myanimation->play(readytoA);
    isA = true;
}

void knife::update() {
    const VirtualInput& in = input().touch_controls();
    const VirtualInput& sb = input().screen_buttons();
    const float dt = Time::delta_time();
    const float step = speed * dt;
    Transform* t = transform();
    const bool running = playercontrol && playercontrol->running;

    // A negative time means no strike is waiting. The small tolerance lets a strike due on this
    // very frame go out now despite rounding.
    if (strike_at_ >= 0.0 && Time::time() >= strike_at_ - 1e-9) {
        strike_at_ = -1.0;
        if (weaponfirer) weaponfirer->fireMelee();
    }

    // The knife has no rounds; the view eases back from any zoom.
    if (inventory) inventory->currentammo = 0;
    if (Camera* main = Camera::main()) main->field_of_view = math::lerp(main->field_of_view, normalFOV, 2.0f * dt);
    if (weaponcamera) weaponcamera->field_of_view = math::lerp(weaponcamera->field_of_view, weaponnormalFOV, 2.0f * dt);

    // Grenade.
    if (sb.button_up("ThrowGrenade") && !clip_playing() && GernadeScrpt && GernadeScrpt->GernadeCount >= 1 &&
        inventory && Time::time_since_level_load() > inventory->lastGrenade + 1.0) {
        // Stamped before the coroutine starts, on the same level clock the test reads: a throw at
        // 10.0 bars the next until after 11.0.
        inventory->lastGrenade = static_cast<float>(Time::time_since_level_load());
        start_coroutine(grenade_sequence());
    }

    // Pose.
    if (retract) {
        // Putting away moves at twice the pose speed: with speed 2, 4 units a second against 2.
        t->set_local_position(math::move_towards(t->local_position(), retractPos, 2.0f * step));
    } else if (running) {
        if (!runAnim.empty()) {
            t->set_local_position(math::move_towards(t->local_position(), normalposition, step));
            if (!clip_playing()) myanimation->cross_fade(runAnim);
        } else {
            t->set_local_position(math::move_towards(t->local_position(), runposition, step));
            wantedrotation = Vec3(runXrotation, runYrotation, 0.0f);
        }
        isDemRun = true;
    } else {
        // isDemRun remembers that a run came before, so the fade to idle happens once after it and
        // not on every standing frame.
        if (!runAnim.empty() && isDemRun && clip_playing()) {
            myanimation->cross_fade(idleAnim);
            isDemRun = false;
        }
        wantedrotation = Vec3(0.0f);
        t->set_local_position(math::move_towards(t->local_position(), normalposition, step));
    }

    // Rotation follows the pose.
    t->set_local_rotation(math::slerp(t->local_rotation(), math::euler(wantedrotation), step * 3.0f));

    // Swing: the fire button, or the crosshair's auto-fire.
    if (in.button("Fire1") || in.axis("Fire1") > 0.1f) fire();
    if (rFire && rFire->startFire) fire();
}

void knife::fire() {
    // Another clip (a switch, the draw) holds the swing; a swing only until the next is due.
    const double now = Time::time();
    const bool swinging = !last_swing_.empty() && myanimation && myanimation->is_playing(last_swing_);
    if (clip_playing() && !(swinging && swing_timer_.ready(now))) return;
    if (fireAudioSource && !fireSounds.empty()) {
        fireAudioSource->clip = fireSounds[static_cast<std::size_t>(Random::range(0, static_cast<int>(fireSounds.size())))];
        fireAudioSource->pitch = 0.98f + Random::range(0.0f, 0.0999f);
        fireAudioSource->play();
    }
    const std::vector<std::string>& swings = isA ? fireAnimsA : fireAnimsB;
    if (myanimation && !swings.empty()) {
        last_swing_ = swings[static_cast<std::size_t>(Random::range(0, static_cast<int>(swings.size())))];
        // The wait is the clip's real playing time: 1.1 seconds at speed 1.1 gives 1.0. The floor
        // under the speed prevents a division by zero.
        swing_timer_.fired(
            now, Time::delta_time(),
            myanimation->clip_length(last_swing_) / std::max(myanimation->speed(last_swing_), 1e-3f));
        myanimation->stop(last_swing_);
        myanimation->play(last_swing_);
    }
    strike_at_ = Time::time() + 0.3;
}

// The clip is chosen before isA flips: from grip A it plays switchB, and the next swing comes from
// fireAnimsB.
void knife::doswitch() {
    if (clip_playing()) return;
    if (myanimation) myanimation->play(isA ? switchB : switchA);
    isA = !isA;
    if (myAudioSource && readySound) myAudioSource->play_one_shot(readySound, 1.0f);
}

// While retract is set, update() keeps the knife moving to its put-away pose. The thrower is
// tested again after the wait because its object may be gone by then.
Coroutine knife::grenade_sequence() {
    retract = true;
    if (grenadethrower) {
        grenadethrower->game_object()->set_active(true);
        grenadethrower->game_object()->broadcast_message("throwstuff");
    }
    co_await seconds(1.2f);
    retract = false;
    if (grenadethrower) grenadethrower->game_object()->set_active(false);
}
