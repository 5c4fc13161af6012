#pragma once
// HitMarker: the short-lived mark round the crosshair that says a shot struck a living
// zombie; a head shot shows its own, bigger and red. Each lasts a fixed time of game time
// (a paused game keeps it), and a new hit starts it again.

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class HitMarker : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> HitMark;
    engine::Ref<engine::GameObject> HeadShotMark;
    float HitSeconds = 0.25f;
    float HeadShotSeconds = 0.5f;

    /// A hit: the head-shot mark for a head, else the hit mark (the other one goes).
    void Show(bool head);
    void update() override;

private:
    float left_ = 0.0f;
};
