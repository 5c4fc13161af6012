#pragma once
// Naming one object among many of the same name: "Back" is any object called Back;
// "Pause/Back" is a Back whose parent is called Pause; "/HUD/Pause/Back" starts at a root.

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace engine {

/// "/Root/Child/Name": the names from the root down to the object.
std::string object_path(const GameObject& object);

/// Every live object (not pending destruction) that `name_or_path` names, in world order.
std::vector<GameObject*> objects_named(World& world, const std::string& name_or_path);

/// "'Back' names 2 objects (/HUD/Pause/Back, /Menu/Back): name the one meant with a path".
std::string ambiguity(const std::string& name_or_path, const std::vector<GameObject*>& found);

}  // namespace engine
