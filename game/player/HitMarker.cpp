/*
 * Shows one of two marks and counts left_ down by frame time, hiding both when it runs out.
 */
#include "game/player/HitMarker.h"

#include "engine/core/time.h"

using namespace engine;

void HitMarker::Show(bool head) {
    if (HitMark) HitMark->set_active(!head);
    if (HeadShotMark) HeadShotMark->set_active(head);
    left_ = head ? HeadShotSeconds : HitSeconds;
}

void HitMarker::update() {
    // Nothing is showing, so idle frames stop here.
    if (left_ <= 0.0f) return;
    left_ -= Time::delta_time();
    if (left_ > 0.0f) return;
    if (HitMark) HitMark->set_active(false);
    if (HeadShotMark) HeadShotMark->set_active(false);
}
