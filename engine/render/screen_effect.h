#pragma once
// Full-screen effects drawn over the world cameras and under the UI: the camera filters
// (ghosting, blood vision, distortion). Enabled and on an active object means on;
// effects of one kind combine by taking the largest amount.

#include "engine/core/component.h"

namespace engine {

class RenderSystem;

enum class ScreenEffectKind { Ghosting, BloodVision, Distortion };

class ScreenEffect : public Behaviour {
public:
    ScreenEffect() = default;
    explicit ScreenEffect(ScreenEffectKind k, float a = 1.0f) : kind(k), amount(a) {}

    ScreenEffectKind kind = ScreenEffectKind::Ghosting;
    float amount = 1.0f;  // 0..1

    void awake() override;
    void on_destroy() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
    int slot_ = -1;
};

}  // namespace engine
