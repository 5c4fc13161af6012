/*
 * Flips the stored palette choice on each press, then rebuilds the label from the profile, not
 * from a copy kept here.
 */
#include "menus/Palette_Settings.h"

#include "game/common/profile_keys.h"

namespace profile = game::profile;

void Palette_Settings::awake() {
    if (ColoursBTN)
        ColoursBTN->on_click().add_listener([this] {
            // A stored value other than 1 reads as standard, so 7 would flip to 1.
            profile::set_int(profile::kHudPalette, profile::get_int(profile::kHudPalette, 0) == 1 ? 0 : 1);
            Show();
        });
    Show();
}

void Palette_Settings::Show() {
    if (ColoursText)
        ColoursText->text = profile::get_int(profile::kHudPalette, 0) == 1 ? "Colours: Safe" : "Colours: Standard";
}
