#pragma once
// CoverControl: keeps a UI object's rect over another control's rect, wherever that control
// is laid out (the touch controls live in their own scene and follow the chosen side). The
// tutorial's tap targets and the rage decorations of the fire button stand on it.

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace content {

class CoverControl : public engine::Behaviour {
public:
    /// The control to cover. When empty, the shown on-screen button feeding `button_name`
    /// ("Fire1", "Reload", "ThrowGrenade") in any loaded scene is looked for.
    engine::Ref<engine::GameObject> target;
    std::string button_name;
    float margin = 0.0f;  // reference pixels added round the control

    void on_enable() override;
    void late_update() override;

    /// The shown on-screen button feeding `name`, else a hidden one, else nullptr.
    static engine::GameObject* find_touch_button(const std::string& name);

private:
    void cover();
    int frames_to_search_ = 0;  // searches walk every object: not every frame
};

}  // namespace content
