/*
 * Spends a kit to refill hitpoints and keeps the count in step with the profile and two labels.
 * Buttons or the exposed name reach HealUP, which checks, takes the kit and starts heal. CanHeal
 * stays false from then until heal has switched its effects off.
 */
#include "game/player/Health_up_script.h"

#include "engine/render/screen_effect.h"
#include "game/common/profile_keys.h"
#include "game/player/playercontroller.h"
#include "game/player/weaponselector.h"

using namespace engine;

Health_up_script::Health_up_script() {
    expose("HealUP", [this] { HealUP(); });
    expose("ResetHealCount", [this] { ResetHealCount(); });
}

void Health_up_script::awake() {
    HealCount = game::profile::get_int(game::profile::kPlayerHeals, 0);
    ResetHealCount();
}

void Health_up_script::start() {
    PlayerController = find_object_of_type<playercontroller>();
    for (std::size_t i = 0; i < HealthBTN.size() && i < 2; ++i)
        if (HealthBTN[i]) HealthBTN[i]->on_click().add_listener([this] { HealUP(); });
}

// Resets nothing: it writes the current HealCount to both labels.
void Health_up_script::ResetHealCount() {
    weaponselector::show_number(healLtext.get(), HealCount);
    weaponselector::show_number(healRtext.get(), HealCount);
}

void Health_up_script::HealUP() {
    playercontroller* pc = PlayerController.get();
    // A press at full health, or during a running heal, costs no kit.
    if (!CanHeal || !pc || pc->hitpoints >= pc->maxhitpoints || HealCount <= 0) return;
    --HealCount;
    game::profile::set_int(game::profile::kPlayerHeals, HealCount);
    CanHeal = false;
    start_coroutine(heal());
    ResetHealCount();
}

void Health_up_script::set_filter(bool on) {
    if (!HealEffectsCamera) return;
    for (auto* fx : HealEffectsCamera->get_components<ScreenEffect>())
        if (fx->kind == ScreenEffectKind::Distortion) fx->set_enabled(on);
}

Coroutine Health_up_script::heal() {
    set_filter(true);
    if (HeelthPlusParticals) HeelthPlusParticals->set_active(true);
    // Health is full before the wait, so HealupDelay only sets how long the effects and the lock
    // last.
    if (PlayerController) PlayerController->hitpoints = PlayerController->maxhitpoints;
    co_await seconds(HealupDelay);
    set_filter(false);
    if (HeelthPlusParticals) HeelthPlusParticals->set_active(false);
    CanHeal = true;
}
