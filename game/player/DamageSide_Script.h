#pragma once
// DamageSide_Script: a trigger on one side of the player. A zombie touching it leaves a
// scratch mark on the screen (at most one every 2 seconds per side).

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

class DamageSide_Script : public engine::Behaviour {
public:
    DamageSide_Script();

    bool IsRightCube = false;
    engine::Ref<engine::GameObject> DamagePanal;
    engine::Prefab ScratchImg;
    bool TimeDelyCheck = true;

    void on_trigger_enter(engine::Collider& other) override;
    engine::Coroutine AttackedShake();

private:
    void ResetTimeDely() { TimeDelyCheck = true; }
};
