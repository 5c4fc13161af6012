#include "game/mission/MissionCanves_Manager_script.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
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
}

void MissionCanves_Manager_script::OnPauseBTN() {
    if (PauseScreen) PauseScreen->set_active(true);
    if (FPSScreen) FPSScreen->set_active(false);
    engine::Time::set_time_scale(0.0f);
    game::endflow::play("Button_click_Audio_2");
}
