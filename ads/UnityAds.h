#pragma once
// UnityAds: the video network's adapter: interstitial videos on the network's default
// placement and rewarded videos on `myPlacementId`, whose end pays the pending reward.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "sdk/ads/video_ads.h"

class UnityAds : public engine::Behaviour, public sdk::video_ads::Listener {
public:
    UnityAds();

    std::string gameId;
    std::string myPlacementId;
    bool AdStarted = false;
    bool AdDidError = false;
    bool AdLoaded = false;
    static engine::Ref<UnityAds> instance;

    void awake() override;
    void start() override;
    void on_destroy() override;

    bool ShowInterstitial();
    bool ShowRewarded();
    void TestShowRewarded();

    void on_ready(const std::string& placement) override;
    void on_error(const std::string& message) override;
    void on_start(const std::string& placement) override;
    void on_finish(const std::string& placement, sdk::video_ads::ShowResult showResult) override;

private:
    bool listening_ = false;
    bool initialised_ = false;
};
