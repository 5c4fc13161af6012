#pragma once
// DamageIndicator: one on-screen marker pointing from the screen centre towards an
// attacker, relative to where the player faces. Fades in, stays `timer` seconds, fades out.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

class DamageIndicator : public engine::Behaviour {
public:
    static constexpr float MaxTimer = 5.0f;

    float timer = MaxTimer;  // whole seconds left at full visibility
    engine::CanvasGroup* canvasGroup = nullptr;  // taken from the object on first use
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Transform> Target;
    engine::Ref<engine::Transform> Player;
    engine::CoroutineHandle IE_CountDown;
    std::function<void()> unRegister;
    engine::Quat tRot{1, 0, 0, 0};
    engine::Vec3 tPos{0.0f};

    void Register(engine::Transform* target, engine::Transform* player, std::function<void()> unRegister);
    void Restart();
    void StartTimer();

private:
    engine::CanvasGroup* group();
    engine::Coroutine RotateToTheTarget();
    engine::Coroutine Countdown();
    bool rotating_ = false;
};
