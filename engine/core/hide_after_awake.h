#pragma once
// For builders: an object that must wake (read its settings, fill its links) but then stay
// hidden until something shows it. Hiding it inside a prefab or scene build would count as
// starting inactive, and its awake would wait for its first showing. Added last, this hides
// the object right after the object's other behaviours have woken, whenever that is: at
// the end of the build, or at the first showing of a parent that was hidden in the build.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

class HideAfterAwake final : public Behaviour {
public:
    void awake() override { game_object()->set_active(false); }
};

/// Adds HideAfterAwake as the object's last behaviour.
inline void hide_after_awake(GameObject* go) { go->add_component<HideAfterAwake>(); }

}  // namespace engine
