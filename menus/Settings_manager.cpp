/*
 * Sets the sensitivity slider and the control side from the profile, then stores each change as it
 * is made. Sensitivity is divided by kSensitivityScale on the way to the slider and multiplied by
 * it on the way back. The volume listeners ignore the value they receive and leave the work to
 * Audio_Manager. Both the first display and a press of a side button end in ShowSide.
 */
#include "menus/Settings_manager.h"

#include "engine/core/log.h"
#include "game/common/profile_keys.h"
#include "game/common/shop_grants.h"
#include "game/common/strings.h"
#include "menus/menu_common.h"
#include "shell/Audio_Manager.h"

namespace profile = game::profile;

namespace {
// The slider shows the stored sensitivity divided by this.
constexpr float kSensitivityScale = 3.0f;
// These two are slider values; the profile holds three times as much, so 0.35 is stored as 1.05.
constexpr float kFreshSensitivity = 0.35f;
constexpr float kLowestSensitivity = 0.1f;
}  // namespace

void Settings_manager::Initialize() {
    if (MusicSlider) MusicSlider->on_value_changed().add_listener([](float) { Audio_Manager::SetVolume_Music(); });
    if (SoundSlider) SoundSlider->on_value_changed().add_listener([](float) { Audio_Manager::SetVolume_Sounds(); });

    if (SenstivitySlider) {
        SenstivitySlider->set_value(profile::get_float(profile::kPlayerMoveSpeed, 0.0f) / kSensitivityScale);
        // A missing key reads as 0 and leaves the slider at 0, which is taken as not set yet: the
        // fresh value is shown and stored.
        if (SenstivitySlider->value() == 0.0f) {
            SenstivitySlider->set_value(kFreshSensitivity);
            profile::set_float(profile::kPlayerMoveSpeed, SenstivitySlider->value() * kSensitivityScale);
        }
        // Added after the set_value calls above, so they do not run ChangeSesitvity.
        SenstivitySlider->on_value_changed().add_listener([this](float) { ChangeSesitvity(); });
    }

    const int side = profile::get_int(profile::kPlayerControlSet, 0);
    if (side == 0 || side == 1) {
        // Writing the value back stores the default 0 in a profile without the key. A number other
        // than 0 or 1 leaves the buttons and ticks as they are.
        profile::set_int(profile::kPlayerControlSet, side);
        ShowSide(side);
    }

    if (RightScreenSetBTN)
        RightScreenSetBTN->on_click().add_listener([this] { SetControlSide(RightScreenSetBTN.get()); });
    if (LeftScreenSetBTN)
        LeftScreenSetBTN->on_click().add_listener([this] { SetControlSide(LeftScreenSetBTN.get()); });
}

void Settings_manager::SetControlSide(engine::Button* PressedBTN) {
    int side;
    // Without the null test, a null PressedBTN would equal an unset LeftScreenSetBTN and choose
    // side 0.
    if (PressedBTN && PressedBTN == LeftScreenSetBTN.get())
        side = 0;
    else if (PressedBTN && PressedBTN == RightScreenSetBTN.get())
        side = 1;
    else {
        engine::log::info("Settings Manger is not setting Side Set Control");
        return;
    }
    profile::set_int(profile::kPlayerControlSet, side);
    ShowSide(side);
}

void Settings_manager::ShowSide(int side) {
    const bool left = side == 0;
    // The button of the chosen side is disabled, which leaves only the other one to press.
    if (LeftScreenSetBTN) LeftScreenSetBTN->set_interactable(!left);
    menus::set_active(LeftScreenSetTick, left);
    if (RightScreenSetBTN) RightScreenSetBTN->set_interactable(left);
    menus::set_active(RighScreenSettTick, !left);
}

void Settings_manager::ChangeSesitvity() {
    if (!SenstivitySlider) return;
    // Moving the slider to 0 notifies again with 0.1, which stores 0.3; this run then
    // stores the same value.
    if (SenstivitySlider->value() == 0.0f) SenstivitySlider->set_value(kLowestSensitivity);
    profile::set_float(profile::kPlayerMoveSpeed, SenstivitySlider->value() * kSensitivityScale);
}

void Settings_manager::RestorePurchases() {
    engine::Ref<engine::Text> out = RestorePurchasesText;
    if (out) out->text = game::tr("settings.restoring_purchases");
    // The callback holds its own copy of the label reference and not this, so a late answer does
    // not go through this object.
    game::restore_store_purchases([out](const std::string& message) {
        if (out) out->text = message;
    });
}
