#pragma once
// KnifeHandler: switches the heads-up display to melee mode while the knife is out.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"

class KnifeHandler : public engine::Behaviour {
public:
    engine::Ref<engine::CanvasGroup> crossHairCG;
    engine::Ref<engine::GameObject> knifObj;
    std::vector<engine::Ref<engine::GameObject>> objToDisable;

    void on_enable() override;
    void on_disable() override;
};
