#pragma once
// TutorialControlsLink: hands the tutorial the touch controls the player really uses. The
// touch controls are another scene, added beside the level, so the tutorial's fire, reload
// and grenade buttons are found when play begins and the tutorial starts only then: fire
// hidden and reload and grenade locked on the very buttons under the player's thumbs.

#include "engine/core/component.h"
#include "engine/core/object.h"

class Tutorial_script;

namespace content {

class TutorialControlsLink : public engine::Behaviour {
public:
    engine::Ref<Tutorial_script> tutorial;  // switched off until linked
    /// Frames to look for the touch controls before the tutorial starts with its own relays.
    int max_frames = 300;

    void update() override;

private:
    void link();
    int frames_ = 0;
    bool done_ = false;
};

}  // namespace content
