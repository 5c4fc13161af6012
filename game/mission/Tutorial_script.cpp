#include "game/mission/Tutorial_script.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/on_screen_controls.h"
#include "game/common/profile_keys.h"
#include "game/mission/RageMode_Script.h"
#include "game/player/Health_up_script.h"
#include "game/player/genericShooter.h"
#include "game/player/throwgrenade.h"
#include "game/player/playercontroller.h"

namespace {

void set_shown(const engine::Ref<engine::GameObject>& o, bool on) {
    if (o) o->set_active(on);
}

void set_shown(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->game_object()->set_active(on);
}

void set_interactable(const engine::Ref<engine::Button>& b, bool on) {
    if (b) b->set_interactable(on);
}

// The desktop's keys, mouse and pad buttons wait for the same lessons as the touch buttons.
void lock_devices(const char* button, bool locked) { engine::input().set_device_lock(button, locked); }

void fire_click(const engine::Ref<engine::Button>& b, const char* what) {
    if (b)
        b->invoke_click();
    else
        engine::log::warning(engine::str("Tutorial_script: no ", what));
}

}  // namespace

Tutorial_script::Tutorial_script() { expose("Set_BlockCheck", [this] { Set_BlockCheck(); }); }

void Tutorial_script::Set_BlockCheck() { BlockCheck = true; }

void Tutorial_script::start() {
    P_C = engine::find_object_of_type<playercontroller>();
    if (P_C) {
        P_C->hitpoints = 60.0f;
        // The player's own death check holds the floor too: a blow landing after this
        // update and before the player's next one cannot kill.
        P_C->set_health_floor(kLowestHealth);
    } else
        engine::log::error("Tutorial_script: no playercontroller in the scene");
    set_shown(FireBtn, false);
    lock_devices("Fire1", true);
    lock_devices("Reload", true);
    lock_devices("ThrowGrenade", true);
    set_interactable(GernadeBtn, false);
    set_interactable(HealthBtn, false);
    set_interactable(ReloadBtn, false);
    set_interactable(RageBtn, false);
    set_shown(GunChangerBtn, false);
    set_shown(TwisterBtn, false);
    set_shown(PauseBtn, false);
    set_shown(BlackScreen, false);
    start_coroutine(Lessons());
}

void Tutorial_script::update() {
    // Nothing may kill the player while they learn.
    if (P_C && P_C->hitpoints < kLowestHealth) P_C->hitpoints = kLowestHealth;
}

void Tutorial_script::on_disable() {
    if (P_C) P_C->clear_health_floor();
}

void Tutorial_script::on_enable() {
    if (P_C) P_C->set_health_floor(kLowestHealth);
}

void Tutorial_script::Open(const engine::Ref<engine::GameObject>& panel) {
    set_shown(panel, true);
    set_shown(BlackScreen, true);
    engine::Time::set_time_scale(0.0f);
}

void Tutorial_script::Close(const engine::Ref<engine::GameObject>& panel) {
    set_shown(BlackScreen, false);
    set_shown(panel, false);
    engine::Time::set_time_scale(1.0f);
    BlockCheck = false;
}

void Tutorial_script::SetTouchButton(const engine::Ref<engine::Button>& btn, const char* fallback_name,
                                     bool pressed) {
    // The button's own on-screen control names the virtual button; without one, the
    // standard name of that control.
    const engine::OnScreenButton* osb = btn ? btn->get_component<engine::OnScreenButton>() : nullptr;
    const std::string& name = osb && !osb->button_name.empty() ? osb->button_name : std::string(fallback_name);
    engine::InputSystem& in = engine::input();
    if (engine::VirtualInput* vi = in.input_with_button(name))
        vi->set_button_state(name, pressed);
    else
        engine::log::warning(engine::str("Tutorial_script: no touch button named ", name));
}

// Every wait here is in real time: the lessons stop the game clock.
engine::Coroutine Tutorial_script::Lessons() {
    auto block_checked = [this] { return BlockCheck; };

    co_await engine::real_seconds(0.9f);

    // Look around: the look pad holds "LookAtT" while it is touched.
    Open(MoveAroundScreen);
    co_await engine::until([] { return engine::input().touch_controls().button("LookAtT"); });
    Close(MoveAroundScreen);
    co_await engine::real_seconds(2.0f);

    // Fire.
    set_shown(FireBtn, true);
    lock_devices("Fire1", false);
    Open(FireScreen);
    co_await engine::until(block_checked);
    Close(FireScreen);
    if (genericShooter* gun = Gun ? Gun->get_component<genericShooter>() : nullptr)
        gun->fire();
    else
        engine::log::warning("Tutorial_script: the Gun has no genericShooter");
    co_await engine::real_seconds(1.5f);

    // Reload.
    Open(ReloadScreen);
    co_await engine::until(block_checked);
    Close(ReloadScreen);
    set_interactable(ReloadBtn, true);
    lock_devices("Reload", false);
    SetTouchButton(ReloadBtn, "Reload", true);
    co_await engine::real_seconds(1.0f);
    SetTouchButton(ReloadBtn, "Reload", false);
    co_await engine::real_seconds(1.0f);

    // Rage: half the health gone makes it available (with a maximum of 100).
    if (P_C) P_C->hitpoints = 50.0f;
    engine::Ref<RageMode_Script> rage = engine::find_object_of_type<RageMode_Script>();
    auto rage_ready = [rage] { return !rage || rage->ISRageAble; };
    if (rage)
        co_await engine::until(rage_ready);
    else
        engine::log::error("Tutorial_script: no RageMode_Script in the scene");
    Open(RageScreen);
    co_await engine::until(block_checked);
    Close(RageScreen);
    set_interactable(RageBtn, false);
    fire_click(RageBtn, "RageBtn");
    co_await engine::real_seconds(8.0f);

    // Heal.
    Open(HealthScreen);
    co_await engine::until(block_checked);
    Close(HealthScreen);
    set_interactable(HealthBtn, true);
    fire_click(HealthBtn, "HealthBtn");
    co_await engine::real_seconds(3.0f);

    // Grenade.
    Open(GernadeScreen);
    co_await engine::until(block_checked);
    Close(GernadeScreen);
    set_interactable(GernadeBtn, true);
    lock_devices("ThrowGrenade", false);
    fire_click(GernadeBtn, "GernadeBtn");
    SetTouchButton(GernadeBtn, "ThrowGrenade", false);

    // Whatever was used while learning, the player leaves with full pockets, and the kit
    // and the thrower count from them (their counts were read when the mission began).
    game::profile::reset_consumables_after_tutorial();
    for (throwgrenade* t : engine::World::current().find_objects_of_type<throwgrenade>(true)) {
        t->GernadeCount = game::profile::get_int(game::profile::kPlayerGernades, 0);
        t->ResetGernadeCount();
    }
    for (Health_up_script* h : engine::World::current().find_objects_of_type<Health_up_script>(true)) {
        h->HealCount = game::profile::get_int(game::profile::kPlayerHeals, 0);
        h->ResetHealCount();
    }
}
