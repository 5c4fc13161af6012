#pragma once
// RandomAds: timer-driven ads, used instead of the placements when the server asks for
// them. Every `levelTimer` seconds (from the facade's RandomTime) it tries one ad from
// the networks in a fixed order, with a countdown shown just before. While the interval is
// not above 0 (not yet received, missing or 0) every cycle is skipped.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class RandomAds : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> CountDown;
    int levelTimer = 0;
    int minutes = 0;
    int seconds = 0;
    bool failed = false;

    void awake() override;
    void start() override;

    void StartTimer();
    void Timer();
    void ShowAd();
    bool RequestAds();
    void TimeManager();

private:
    void ReadInterval();
    bool waiting_logged_ = false;
};
