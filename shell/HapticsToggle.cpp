/*
 * Keeps no state of its own: each press inverts the stored setting, then Refresh reads it back for
 * the label.
 */
#include "shell/HapticsToggle.h"

#include "engine/devices/haptics.h"
#include "game/common/feedback.h"
#include "game/common/strings.h"

void HapticsToggle::awake() {
    if (ToggleBTN) ToggleBTN->on_click().add_listener([this] { Toggle(); });
    // Shows the stored state before the first press.
    Refresh();
}

void HapticsToggle::Toggle() {
    const bool on = !game::feedback::haptics_on();
    game::feedback::set_haptics_on(on);
    if (on) engine::Haptics::rumble(0.5f, 0.15f);
    Refresh();
}

void HapticsToggle::Refresh() {
    if (StateText) StateText->text = game::tr(game::feedback::haptics_on() ? "settings.on" : "settings.off");
}
