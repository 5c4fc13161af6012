#pragma once
// Health_up_script: the heal kit. One kit from the profile restores full health at once,
// with a short distortion and sparkle; no second heal while one runs.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

class playercontroller;

class Health_up_script : public engine::Behaviour {
public:
    Health_up_script();

    int HealCount = 0;
    float HealupDelay = 0.5f;
    bool CanHeal = true;
    engine::Ref<engine::GameObject> HealEffectsCamera;  // carries the distortion filter
    engine::Ref<engine::GameObject> HeelthPlusParticals;
    std::vector<engine::Ref<engine::Button>> HealthBTN;  // entries 0 and 1 heal
    engine::Ref<engine::Text> healLtext;
    engine::Ref<engine::Text> healRtext;
    engine::Ref<playercontroller> PlayerController;

    void awake() override;
    void start() override;

    void HealUP();
    void ResetHealCount();

private:
    engine::Coroutine heal();
    void set_filter(bool on);
};
