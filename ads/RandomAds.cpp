#include "ads/RandomAds.h"

#include <cstdio>
#include <string>

#include "ads/AdMobAds.h"
#include "ads/RemoteValues.h"
#include "ads/UnityAds.h"
#include "engine/core/log.h"
#include "engine/platform/system.h"

void RandomAds::awake() {
    expose("Timer", [this] { Timer(); });
    expose("TimeManager", [this] { TimeManager(); });
}

void RandomAds::start() {
    failed = false;
    if (!RemoteValues::Instance) engine::log::warning("RandomAds: no RemoteValues; the timer keeps its own value");
    StartTimer();
    Timer();
}

void RandomAds::ReadInterval() {
    // The placement answer that switches timed ads on may land before the ad configuration
    // that carries the interval: read it afresh each time a cycle starts.
    if (RemoteValues::Instance) levelTimer = RemoteValues::Instance->RandomTime;
    minutes = levelTimer / 60;
    seconds = levelTimer % 60;
}

void RandomAds::StartTimer() {
    ReadInterval();
    cancel_invoke("Timer");  // one schedule at a time
    invoke_repeating("Timer", 0.0f, 1.0f);
}

void RandomAds::Timer() {
    if (levelTimer <= 0) {
        // No interval (yet): skip this second's cycle rather than fire an ad each frame.
        ReadInterval();
        if (levelTimer <= 0) {
            if (!waiting_logged_)
                engine::log::info("RandomAds: no interval yet (TimeInterval " + std::to_string(levelTimer) +
                                  "); timed ads wait for one above 0");
            waiting_logged_ = true;
            return;
        }
    }
    if (seconds == 4 && CountDown) CountDown->set_active(true);
    char line[32];
    std::snprintf(line, sizeof line, "%02d:%02d", minutes, seconds);
    engine::log::info(line);
    if (minutes >= 0 && seconds >= 0) {
        --seconds;
        if (seconds < 0) {
            --minutes;
            seconds = 59;
        }
        return;
    }
    engine::log::info("Level Failed");
    cancel_invoke("Timer");
    ShowAd();
}

void RandomAds::ShowAd() {
    if (failed) return;
    failed = true;
    engine::log::info("Time over MAte");
    // Off a phone there are no ads to show; the cycle stops here.
    if (!engine::Application::is_phone()) return;
    RequestAds();
    failed = false;
    StartTimer();
    Timer();
    if (CountDown) CountDown->set_active(false);
}

bool RandomAds::RequestAds() {
    // A fixed chain, deliberately blind to the network switches and "Purchasing".
    AdMobAds* admob = AdMobAds::instance.get();
    if (admob && admob->ShowInterstitial()) return true;
    if (admob && admob->ShowRewardedInterstitialAd()) return true;
    if (admob && admob->ShowRewardBasedVideo()) return true;
    UnityAds* video = UnityAds::instance.get();
    return video && video->ShowInterstitial();
}

void RandomAds::TimeManager() {
    failed = false;
    StartTimer();
    Timer();
}
