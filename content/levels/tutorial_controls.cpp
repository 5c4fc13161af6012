#include "content/levels/tutorial_controls.h"

#include <memory>

#include "content/controller/cover_control.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/mission/Tutorial_script.h"

namespace content {

using namespace engine;

void TutorialControlsLink::update() {
    if (done_) return;
    if (!tutorial) {
        done_ = true;
        return;
    }
    GameObject* fire = CoverControl::find_touch_button("Fire1");
    GameObject* reload = CoverControl::find_touch_button("Reload");
    GameObject* grenade = CoverControl::find_touch_button("ThrowGrenade");
    Button* reload_btn = reload ? reload->get_component<Button>() : nullptr;
    Button* grenade_btn = grenade ? grenade->get_component<Button>() : nullptr;
    if (fire && reload_btn && grenade_btn) {
        Tutorial_script& t = *tutorial;
        t.FireBtn = fire;
        t.ReloadBtn = reload_btn;
        t.GernadeBtn = grenade_btn;
        // The tutorial throws by firing the grenade button's click and then releasing its
        // touch button: hold the button down for that one click only, so a finger's later
        // taps (which release it themselves) never leave it held.
        auto id = std::make_shared<int>(0);
        Ref<Button> b = grenade_btn;
        *id = grenade_btn->on_click().add_listener([id, b] {
            if (VirtualInput* vi = input().input_with_button("ThrowGrenade")) vi->set_button_state("ThrowGrenade", true);
            if (b) b->on_click().remove_listener(*id);
        });
        done_ = true;
    } else if (++frames_ >= max_frames) {
        log::warning("TutorialControlsLink: no touch controls found; the tutorial uses its own relays");
        done_ = true;
    }
    if (done_) tutorial->set_enabled(true);
}

}  // namespace content
