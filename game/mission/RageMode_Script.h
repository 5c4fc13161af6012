#pragma once
// RageMode_Script: the once-per-mission rage power. The meter fills as the player loses
// health; at half health lost the rage buttons open. Rage switches the player's look off
// and turns this object (the aim) towards the nearest zombie head, moving on after each
// bullet kill, for FrezeTimeDelay seconds of real time plus 0.2.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/common/receivers.h"

class playercontroller;

class RageMode_Script : public engine::Behaviour, public game::RageKillListener {
public:
    RageMode_Script();

    engine::Ref<engine::Button> RageLeftSetBTN;
    engine::Ref<engine::Button> RageRightSetBTN;
    engine::Ref<engine::Image> RageFiller[2];  // meter fills
    engine::Ref<engine::Image> RageTEXT[2];    // "rage ready" signs
    engine::Ref<engine::Image> RageFlare[2];
    std::vector<engine::Ref<engine::GameObject>> FireButtonIMGs;
    engine::Ref<engine::GameObject> RageEffectsCamera;  // carries the two camera effects
    int FrezeTimeDelay = 0;  // seconds of rage
    engine::Ref<engine::Text> RageTimeTXT;
    int TimerX1 = 0;
    int TimerX2 = 0;
    int TimerX3 = 0;
    engine::Ref<engine::GameObject> PlayerObj;  // carries playerrotate
    engine::Ref<engine::GameObject> CameraObj;  // carries camerarotate
    bool IsRageSystem = false;
    bool LastisKilled = true;
    bool IsKilingEnded = true;
    bool HasRaged = false;
    float RageKills = 0.0f;  // the most health the player has been below full
    engine::Ref<playercontroller> PlayerController;
    bool ISRageAble = false;

    void start() override;
    void update() override;

    /// The rage sequence; both rage buttons start it.
    engine::Coroutine RageModeSystem();
    engine::Coroutine DelayKill(engine::Ref<engine::GameObject> ToBeKilled);
    void RageEffectSetter(bool Valx);
    /// A bullet kill while rage runs: aim at the next head.
    void bullet_killed() override {
        if (IsRageSystem) LastisKilled = true;
    }

private:
    void StartRage();
    void SeekNextTarget();
    void SetLook(bool on);
    engine::Coroutine FillTo(engine::Ref<engine::Image> img, float target);
    engine::Coroutine TurnTowards(engine::Ref<engine::GameObject> head);
    engine::Coroutine SecondsTick();
    engine::Coroutine FractionTick();
    void WriteTimer();
};
