#pragma once
// ZombiePropsEffectSetterScript: gives a zombie a random effect and a random prop,
// each with one chance in three, every time it becomes active.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class ZombiePropsEffectSetterScript : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> type01Effects;
    std::vector<engine::Ref<engine::GameObject>> type01Props;

    void on_enable() override;
};
