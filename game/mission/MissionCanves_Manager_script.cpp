#include "game/mission/MissionCanves_Manager_script.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/lifecycle.h"
#include "engine/ui/ui_system.h"
#include "game/mission/PauseSettings_Manger.h"
#include "game/mission/end_flow.h"

MissionCanves_Manager_script::MissionCanves_Manager_script() {
    expose("OnPauseBTN", [this] { OnPauseBTN(); });
}

void MissionCanves_Manager_script::start() {
    if (PauseBTN) PauseBTN->on_click().add_listener([this] { OnPauseBTN(); });
    // The pause menu is still hidden; the side applies before it is ever opened.
    PauseSettings_Manger* pause = PauseScreen ? PauseScreen->get_component<PauseSettings_Manger>() : nullptr;
    if (pause)
        pause->onStartSetSideControl();
    else
        engine::log::error("MissionCanves_Manager_script: the pause screen carries no PauseSettings_Manger");

    // Only when the button could be pressed now: not during an intro, an end screen or an
    // open pause menu, which all hide or cover it.
    engine::LifecycleHandlers h;
    h.background = [this] {
        if (!PauseBTN) return;
        auto& ui = engine::World::current().system<engine::UiSystem>();
        if (ui.finger_refusal(*PauseBTN).empty()) OnPauseBTN();
    };
    lifecycle_token_ = engine::AppLifecycle::get().listen(std::move(h));
}

void MissionCanves_Manager_script::update() {
    // The pause key (Escape, the pad's Start, or what the player bound) opens the menu as a
    // finger on the pause button would; the menu itself closes on it.
    // Whether a finger reaches the button is a walk of the whole UI: asked only on a press.
    if (!PauseBTN || !engine::input().pause_pressed()) return;
    if (!engine::World::current().system<engine::UiSystem>().finger_refusal(*PauseBTN).empty()) return;
    if (engine::input().take_pause_press()) OnPauseBTN();
}

void MissionCanves_Manager_script::on_destroy() {
    if (lifecycle_token_ && engine::World::has_current())
        if (auto* life = engine::World::current().find_system<engine::AppLifecycle>()) life->unlisten(lifecycle_token_);
    lifecycle_token_ = 0;
}

void MissionCanves_Manager_script::OnPauseBTN() {
    if (PauseScreen) PauseScreen->set_active(true);
    if (FPSScreen) FPSScreen->set_active(false);
    engine::Time::set_time_scale(0.0f);
    game::endflow::play("Button_click_Audio_2");
}
