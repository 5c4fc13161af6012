/*
 * Runs a marker as two coroutines: RotateToTheTarget turns it each frame, while Countdown fades it
 * in, waits, fades it out and destroys the object. Register starts both; Restart refills timer and
 * replaces only the countdown.
 */
#include "game/player/DamageIndicator.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using namespace engine;

CanvasGroup* DamageIndicator::group() {
    if (!canvasGroup) canvasGroup = get_component<CanvasGroup>();
    return canvasGroup;
}

void DamageIndicator::Register(Transform* target, Transform* player, std::function<void()> un) {
    Target = target;
    Player = player;
    unRegister = std::move(un);
    if (target) {
        tPos = target->position();
        tRot = target->rotation();
    }
    // A repeated Register must not add a second rotation loop.
    if (!rotating_) start_coroutine(RotateToTheTarget());
    StartTimer();
}

void DamageIndicator::Restart() {
    timer = MaxTimer;
    StartTimer();
}

void DamageIndicator::StartTimer() {
    // Two countdowns would both drain timer and end the marker early. The new one starts from the
    // current alpha, so a marker caught fading out climbs back.
    if (IE_CountDown.running()) stop_coroutine(IE_CountDown);
    IE_CountDown = start_coroutine(Countdown());
}

Coroutine DamageIndicator::RotateToTheTarget() {
    rotating_ = true;
    while (enabled()) {
        // Once the target is gone, the marker keeps pointing at its last known position.
        if (Target) {
            tPos = Target->position();
            tRot = Target->rotation();
        }
        if (Player) {
            const Vec3 dir = Player->position() - tPos;
            const Quat look = math::look_rotation(dir);
            // Flatten into the screen plane: the yaw becomes a turn about the view axis.
            const Quat flat(look.w, 0.0f, 0.0f, -look.y);
            const Quat north = math::euler(0.0f, 0.0f, Player->euler_angles().y);
            if (!rect) rect = get_component<RectTransform>();
            transform()->set_local_rotation(flat * north);
        }
        co_await next_frame();
    }
    rotating_ = false;
}

Coroutine DamageIndicator::Countdown() {
    CanvasGroup* g = group();
    while (g && g->alpha() < 1.0f) {
        // At 4 per second, a fade from 0 to 1 takes about a quarter of a second; the fade out at 2
        // takes half.
        g->set_alpha(g->alpha() + 4.0f * Time::delta_time());
        co_await next_frame();
    }
    while (timer > 0.0f) {
        timer -= 1.0f;
        co_await seconds(1.0f);
    }
    while (g && g->alpha() > 0.0f) {
        g->set_alpha(g->alpha() - 2.0f * Time::delta_time());
        co_await next_frame();
    }
    // Runs before the destroy so that the owner can forget this marker.
    if (unRegister) unRegister();
    World::current().destroy(game_object());
}
