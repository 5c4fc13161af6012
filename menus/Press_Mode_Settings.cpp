/*
 * Two switches that work alike: a press flips one profile value, then Show rebuilds both labels
 * from the profile.
 */
#include "menus/Press_Mode_Settings.h"

#include "game/common/profile_keys.h"

namespace profile = game::profile;

namespace {
// A missing key reads as 0, so its first flip stores 1.
void flip(std::string_view key) { profile::set_int(key, profile::get_int(key, 0) == 1 ? 0 : 1); }
}  // namespace

void Press_Mode_Settings::awake() {
    if (AimModeBTN)
        AimModeBTN->on_click().add_listener([this] {
            flip(profile::kAimMode);
            Show();
        });
    if (CrouchModeBTN)
        CrouchModeBTN->on_click().add_listener([this] {
            flip(profile::kCrouchMode);
            Show();
        });
    Show();
}

void Press_Mode_Settings::Show() {
    if (AimModeText) AimModeText->text = profile::get_int(profile::kAimMode, 0) == 1 ? "Aim: Toggle" : "Aim: Hold";
    // The meaning of 1 is reversed between the two: Toggle for aim, Hold for crouch. That way 0 is
    // the default of both.
    if (CrouchModeText)
        CrouchModeText->text = profile::get_int(profile::kCrouchMode, 0) == 1 ? "Crouch: Hold" : "Crouch: Toggle";
}
