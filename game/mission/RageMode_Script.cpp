/*
 * Charges a rage mode from the hit points the player has lost and, once started, turns the player
 * towards zombie heads until time runs out. update fills the bars, unlocks the buttons at half the
 * maximum lost, and during rage answers LastisKilled with a search for the next target.
 * RageModeSystem owns the countdown and effects while TurnTowards does the aiming. They share
 * IsRageSystem and IsKilingEnded, which decide which of the two hands the look back to the player.
 */
#include "game/mission/RageMode_Script.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/screen_effect.h"
#include "game/common/layers_and_tags.h"
#include "game/player/camerarotate.h"
#include "game/player/playercontroller.h"
#include "game/player/playerrotate.h"
#include "game/zombies/DismemberOnShot.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "shell/Audio_Manager.h"

RageMode_Script::RageMode_Script() {
    on_message("DelayKill", [this](const engine::MessageArg& a) {
        // A message with another payload, or none, yields null and is ignored.
        if (auto* go = engine::arg_as<engine::GameObject*>(a, nullptr)) start_coroutine(DelayKill(go));
    });
}

void RageMode_Script::start() {
    TimerX1 = FrezeTimeDelay;
    for (engine::Button* b : {RageLeftSetBTN.get(), RageRightSetBTN.get()}) {
        if (!b) continue;
        b->on_click().add_listener([this] { StartRage(); });
        b->set_interactable(false);
    }
    PlayerController = engine::find_object_of_type<playercontroller>();
}

void RageMode_Script::StartRage() { start_coroutine(RageModeSystem()); }

void RageMode_Script::update() {
    if (PlayerController) {
        const float max = PlayerController->maxhitpoints;
        const float hp = PlayerController->hitpoints;
        // RageKills keeps the largest loss so far, so healing does not lower it. With a maximum of
        // 100 and 80 left it becomes 20, and the bars fill towards 0.4. The unlock, here at 50, is
        // tested on a later frame, when the loss has not grown again.
        if (max - hp > RageKills) {
            RageKills = max - hp;
            for (auto& f : RageFiller)
                if (f) start_coroutine(FillTo(f, RageKills / 50.0f));
        } else if (RageKills >= max / 2.0f && !HasRaged) {
            ISRageAble = true;
            for (int i = 0; i < 2; ++i) {
                if (RageTEXT[i]) RageTEXT[i]->game_object()->set_active(true);
                if (RageFlare[i]) RageFlare[i]->game_object()->set_active(true);
                if (RageFiller[i]) RageFiller[i]->game_object()->set_active(false);
            }
            if (RageLeftSetBTN) RageLeftSetBTN->set_interactable(true);
            if (RageRightSetBTN) RageRightSetBTN->set_interactable(true);
        }
    }
    if (LastisKilled && IsRageSystem) {
        // Cleared before the search, so one kill starts one search and not one per frame.
        LastisKilled = false;
        SeekNextTarget();
    }
}

engine::Coroutine RageMode_Script::FillTo(engine::Ref<engine::Image> img, float target) {
    // A fill cannot pass 1, so a target above it stops there instead of stepping for ever.
    while (img && img->fill_amount() <= target && img->fill_amount() < 1.0f) {
        // The test above includes equality, so the fill can end up to one step of 0.02 past its
        // target.
        img->set_fill_amount(img->fill_amount() + 0.02f);
        co_await engine::seconds(0.01f);
    }
}

void RageMode_Script::SeekNextTarget() {
    std::vector<engine::Collider*> near;
    engine::Physics::overlap_sphere(transform()->position(), 20.0f, near);
    for (engine::Collider* c : near) {
        // The first head in the order of the query wins, which need not be the nearest.
        if (!c->game_object()->compare_tag(game::tags::kZombieHead)) continue;
        engine::log::info("Looking At Box");
        start_coroutine(TurnTowards(c->game_object()));
        return;
    }
    engine::log::info("No Zombies Found");
    // With no head in reach the timers drop to 0, which ends the countdown in RageModeSystem at
    // its next check instead of letting rage run on.
    TimerX1 = TimerX2 = TimerX3 = 0;
}

// A missing head, part, root or stats component counts as dead, so TurnTowards lets go of a target
// that no longer exists.
static bool ZombieDead(const engine::Ref<engine::GameObject>& head) {
    if (!head) return true;
    auto* part = head->get_component<DismemberOnShot>();
    if (!part || !part->Rootparent) return true;
    auto* stats = part->Rootparent->get_component<Enmy_Stats_Script>();
    return !stats || stats->DEAD;
}

engine::Coroutine RageMode_Script::TurnTowards(engine::Ref<engine::GameObject> head) {
    while (!ZombieDead(head) && IsRageSystem) {
        // False while a target is held: if rage ends now, RageModeSystem leaves the look alone and
        // this coroutine restores it below.
        IsKilingEnded = false;
        engine::Transform* t = transform();
        const engine::Quat look = engine::math::look_rotation(head->transform()->position() - t->position());
        // The turn per step is capped at 200 times the frame time, for example 3.2 for a frame of
        // 0.016 s.
        t->set_rotation(engine::math::rotate_towards(t->rotation(), look, engine::Time::delta_time() * 200.0f));
        co_await engine::real_seconds(0.01f);
    }
    IsKilingEnded = true;
    // The target died while rage goes on, so the look stays off for the next one.
    if (IsRageSystem) co_return;
    engine::log::warning("Last Should not Activate");
    engine::log::info(engine::str("Last killed is : ", LastisKilled ? "True" : "False"));
    // The look scripts are off while the camera's local rotation is reset, and come back on
    // afterwards.
    SetLook(false);
    if (CameraObj) CameraObj->transform()->set_local_rotation(engine::math::identity());
    SetLook(true);
}

void RageMode_Script::SetLook(bool on) {
    if (PlayerObj)
        if (auto* p = PlayerObj->get_component<playerrotate>()) p->set_enabled(on);
    if (CameraObj)
        if (auto* c = CameraObj->get_component<camerarotate>()) c->set_enabled(on);
}

void RageMode_Script::RageEffectSetter(bool Valx) {
    if (!RageEffectsCamera) return;
    for (auto* e : RageEffectsCamera->get_components<engine::ScreenEffect>()) e->set_enabled(Valx);
}

engine::Coroutine RageMode_Script::RageModeSystem() {
    for (auto& img : FireButtonIMGs)
        if (img) img->set_active(true);
    IsRageSystem = true;
    // Stays true if no target is ever held, so the end of rage restores the look itself.
    IsKilingEnded = true;
    // Stops update from unlocking rage again, and tells the pause menu to keep the rage buttons
    // hidden when the control side changes.
    HasRaged = true;
    if (RageLeftSetBTN) RageLeftSetBTN->game_object()->set_active(false);
    if (RageRightSetBTN) RageRightSetBTN->game_object()->set_active(false);
    TimerX1 = FrezeTimeDelay;
    RageEffectSetter(true);
    Audio_Manager* am = engine::find_object_of_type<Audio_Manager>();
    if (am) am->PlaySound("RageMode_Sound");
    engine::log::info("Rage MODE activated");
    SetLook(false);
    if (RageTimeTXT) RageTimeTXT->game_object()->set_active(true);

    // Real time throughout: a paused game does not stop rage.
    while (TimerX1 > 0) {
        start_coroutine(SecondsTick());
        TimerX1 -= 1;
        co_await engine::real_seconds(1.0f);
    }
    co_await engine::real_seconds(0.2f);

    engine::log::info("Rage MODE Deactivated");
    RageEffectSetter(false);
    // Searched for again, because the pointer found before the waits may no longer be valid.
    if (Audio_Manager* a = engine::find_object_of_type<Audio_Manager>()) a->StopSound("RageMode_Sound");
    if (IsKilingEnded) {
        if (CameraObj) CameraObj->transform()->set_local_rotation(engine::math::identity());
        SetLook(true);
    }
    for (auto& img : FireButtonIMGs)
        if (img) img->set_active(false);
    if (RageTimeTXT) RageTimeTXT->game_object()->set_active(false);
    IsRageSystem = false;
    LastisKilled = true;
}

engine::Coroutine RageMode_Script::SecondsTick() {
    // Each run puts the shared counter back to 60. It serves the display only; the length of rage
    // depends on TimerX1.
    TimerX2 = 60;
    while (TimerX2 > 0) {
        start_coroutine(FractionTick());
        TimerX2 -= 1;
        co_await engine::real_seconds(0.07f);
    }
}

engine::Coroutine RageMode_Script::FractionTick() {
    TimerX3 = 60;
    while (TimerX3 > 0) {
        WriteTimer();
        TimerX3 -= 1;
        co_await engine::real_seconds(0.04f);
    }
}

void RageMode_Script::WriteTimer() {
    if (!RageTimeTXT) return;
    char buf[48];
    // Timers of 7, 5 and 30 read "07.05.30". Three ints of any size fit the buffer, needing 36
    // characters at most.
    std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", TimerX1, TimerX2, TimerX3);
    RageTimeTXT->text = buf;
}

engine::Coroutine RageMode_Script::DelayKill(engine::Ref<engine::GameObject> ToBeKilled) {
    co_await engine::real_seconds(1.0f);
    // Tested after the wait, because the object may have gone in that second.
    if (ToBeKilled) ToBeKilled->set_active(false);
}
