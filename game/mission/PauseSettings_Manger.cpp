/*
 * Drives the pause menu: its settings go to the profile as they change, and its buttons resume,
 * restart or leave the mission. Restart and Home take the scene-exit claim before anything else
 * and return it if the load fails; Resume stays in the scene and needs none. All three set the
 * time scale back to 1. The control side passes through ApplySide both at start and on a press, so
 * buttons, ticks and control sets always change together.
 */
#include "game/mission/PauseSettings_Manger.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "game/common/profile_keys.h"
#include "game/mission/RageMode_Script.h"
#include "game/mission/end_flow.h"
#include "shell/Audio_Manager.h"

namespace profile = game::profile;
namespace endflow = game::endflow;

namespace {
constexpr float kSensitivityScale = 3.0f;  // the stored value is the slider's times 3
// Used when the profile holds no sensitivity: 0.35 on the slider is stored as 1.05.
constexpr float kFreshSensitivity = 0.35f;
constexpr float kLowestSensitivity = 0.1f;
constexpr int kLeftSide = 0;
constexpr int kRightSide = 1;
}  // namespace

PauseSettings_Manger::PauseSettings_Manger() {
    expose("onStartSetSideControl", [this] { onStartSetSideControl(); });
    expose("OnResumeBTN", [this] { OnResumeBTN(); });
    expose("OnRestartBTN", [this] { OnRestartBTN(); });
    expose("OnHomeBTN", [this] { OnHomeBTN(); });
    expose("ChangeSesitvity", [this] { ChangeSesitvity(); });
}

void PauseSettings_Manger::update() {
    if (!ResumeBTN || !engine::input().pause_pressed()) return;  // the UI walk only on a press
    // A non-empty refusal means a finger could not press Resume now. The key press is taken only
    // after this test, so a refused one is not consumed here.
    if (!engine::World::current().system<engine::UiSystem>().finger_refusal(*ResumeBTN).empty()) return;
    if (engine::input().take_pause_press()) OnResumeBTN();
}

void PauseSettings_Manger::start() {
    // The listener drops the slider's value, because the volume calls take no argument.
    if (MusicSlider) MusicSlider->on_value_changed().add_listener([](float) { Audio_Manager::SetVolume_Music(); });
    if (SoundSlider) SoundSlider->on_value_changed().add_listener([](float) { Audio_Manager::SetVolume_Sounds(); });

    if (SenstivitySlider) {
        SenstivitySlider->set_value(profile::get_float(profile::kPlayerMoveSpeed, 0.0f) / kSensitivityScale);
        // Zero also stands for a profile without a value, since it is the default of the read
        // above.
        if (SenstivitySlider->value() == 0.0f) {
            SenstivitySlider->set_value(kFreshSensitivity);
            profile::set_float(profile::kPlayerMoveSpeed, kFreshSensitivity * kSensitivityScale);
        }
        // Added once the slider has its first value, so that setting it here does not run
        // ChangeSesitvity.
        SenstivitySlider->on_value_changed().add_listener([this](float) { ChangeSesitvity(); });
    }

    if (ResumeBTN) ResumeBTN->on_click().add_listener([this] { OnResumeBTN(); });
    if (RestartBTN) RestartBTN->on_click().add_listener([this] { OnRestartBTN(); });
    if (HomeBTN) HomeBTN->on_click().add_listener([this] { OnHomeBTN(); });

    onStartSetSideControl();

    if (RightScreenSetBTN)
        RightScreenSetBTN->on_click().add_listener([this] { SetControlSide(RightScreenSetBTN.get()); });
    if (LeftScreenSetBTN)
        LeftScreenSetBTN->on_click().add_listener([this] { SetControlSide(LeftScreenSetBTN.get()); });
}

void PauseSettings_Manger::ChangeSesitvity() {
    if (!SenstivitySlider) return;
    // A look that does not move at all is never stored.
    if (SenstivitySlider->value() == 0.0f) SenstivitySlider->set_value(kLowestSensitivity);
    // A slider dragged to 0 has become 0.1 by now and is stored as 0.3.
    profile::set_float(profile::kPlayerMoveSpeed, SenstivitySlider->value() * kSensitivityScale);
}

void PauseSettings_Manger::onStartSetSideControl() {
    const int side = profile::get_int(profile::kPlayerControlSet, kLeftSide);
    if (side != kLeftSide && side != kRightSide) return;  // leave the sets as the scene built them
    // Writes back the side just read, so a fresh profile gets an explicit 0 for left.
    profile::set_int(profile::kPlayerControlSet, side);
    ApplySide(side == kRightSide);
}

void PauseSettings_Manger::SetControlSide(engine::Button* PressedBTN) {
    int side;
    // The null test keeps a null press from matching a button reference that is not set.
    if (PressedBTN && PressedBTN == LeftScreenSetBTN.get())
        side = kLeftSide;
    else if (PressedBTN && PressedBTN == RightScreenSetBTN.get())
        side = kRightSide;
    else {
        engine::log::info("Settings Manger is not setting Side Set Control");
        return;
    }
    profile::set_int(profile::kPlayerControlSet, side);
    ApplySide(side == kRightSide);
}

void PauseSettings_Manger::ApplySide(bool r) {
    const bool l = !r;
    // The chosen side's button is locked and ticked, and the other one stays pressable. With r
    // true the right set is shown and the left set hidden.
    if (RightScreenSetBTN) RightScreenSetBTN->set_interactable(l);
    if (RighScreenSettTick) RighScreenSettTick->set_active(r);
    if (LeftScreenSetBTN) LeftScreenSetBTN->set_interactable(r);
    if (LeftScreenSetTick) LeftScreenSetTick->set_active(l);
    SettingOBJS(RightControlSetOBJs, r);
    SettingOBJS(LeftControlSetOBJs, l);
}

void PauseSettings_Manger::SettingOBJS(const std::vector<engine::Ref<engine::GameObject>>& SideSetX, bool Valx) {
    for (const auto& g : SideSetX)
        if (g) g->set_active(Valx);
    // The rage behaviour sits with the heads-up display, which is hidden while paused, so
    // the search takes hidden objects too: a used rage button must not come back.
    auto* rage = engine::find_object_of_type<RageMode_Script>(true);
    // ApplySide calls this once per set, so the check follows each switch and hides a rage button
    // that came back with its set. Before rage has been used, the buttons follow their sets.
    if (!rage || !rage->HasRaged) return;
    if (RageLeftBTN && RageLeftBTN->active_self()) RageLeftBTN->set_active(false);
    if (RageRightBTN && RageRightBTN->active_self()) RageRightBTN->set_active(false);
}

void PauseSettings_Manger::OnResumeBTN() {
    game_object()->set_active(false);
    if (FPSScreen) FPSScreen->set_active(true);
    engine::Time::set_time_scale(1.0f);
    endflow::play("Button_click_Audio_2");
    endflow::report_choice("Game_Pause_Resume", "");  // no ad on resume
}

void PauseSettings_Manger::OnRestartBTN() {
    if (!endflow::claim_scene_exit("PauseSettings_Manger")) return;
    // The time scale is global and not part of the scene, so it is restored before the load; the
    // new scene could otherwise start at the pause's scale.
    engine::Time::set_time_scale(1.0f);
    if (!endflow::reload_active_scene()) endflow::release_scene_exit();
    endflow::report_choice("Game_Pause_Restart", "pauseRestartAds");
}

void PauseSettings_Manger::OnHomeBTN() {
    if (!endflow::claim_scene_exit("PauseSettings_Manger")) return;
    engine::Time::set_time_scale(1.0f);
    if (!endflow::load_menus()) endflow::release_scene_exit();
    endflow::report_choice("Game_Pause_Home", "pauseHomeAds");
}
