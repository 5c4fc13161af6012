/*
 * Ties the gyro aim switch and sensitivity slider to the profile: stored values fill the controls,
 * and a click or drag writes straight back.
 */
#include "menus/Gyro_Settings.h"

#include <algorithm>

#include "game/common/profile_keys.h"

namespace profile = game::profile;

void Gyro_Settings::awake() {
    if (GyroAimBTN)
        GyroAimBTN->on_click().add_listener([this] {
            profile::set_int(profile::kGyroAim, profile::get_int(profile::kGyroAim, 0) == 1 ? 0 : 1);
            Show();
        });
    if (GyroSensitivitySlider) {
        const float stored = std::clamp(profile::get_float(profile::kGyroSensitivity, kDefaultSensitivity),
                                        kLowestSensitivity, kHighestSensitivity);
        // The handle holds a fraction of the highest sensitivity, so 1.0 sits at 0.5.
        GyroSensitivitySlider->set_value(stored / kHighestSensitivity);
        GyroSensitivitySlider->on_value_changed().add_listener([](float v) {
            // Positions below 0.05 all store 0.1, so the sensitivity cannot drop to zero.
            profile::set_float(profile::kGyroSensitivity,
                               std::max(kLowestSensitivity, std::clamp(v, 0.0f, 1.0f) * kHighestSensitivity));
        });
    }
    Show();
}

void Gyro_Settings::Show() {
    if (GyroAimText) GyroAimText->text = profile::get_int(profile::kGyroAim, 0) == 1 ? "On" : "Off";
}
