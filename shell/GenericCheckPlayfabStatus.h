#pragma once
// GenericCheckPlayfabStatus: hides a list of objects while a profile flag (the key in
// `tag`, chosen by the scene) is set, checked each time its object becomes active.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class GenericCheckPlayfabStatus : public engine::Behaviour {
  public:
    std::string tag;  // a profile key; hides Component::tag() on purpose, it is the field's name
    std::vector<engine::Ref<engine::GameObject>> objToDisable;

    void on_enable() override;
};
