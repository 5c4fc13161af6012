#pragma once
// AdMobAds: the Admob network's adapter for the sequencer. It keeps one ad of each
// full-screen format loaded, shows one on request and loads the next at once, and holds
// a standard and a square banner that load hidden and are moved and shown on request.
// Ad events go to the analytics service; progress lines go through the sequencer's Log.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "sdk/ads/admob.h"

class AdMobAds : public engine::Behaviour {
public:
    static engine::Ref<AdMobAds> instance;

    std::shared_ptr<sdk::admob::BannerView> bannerView;   // 320 x 50
    std::shared_ptr<sdk::admob::BannerView> bannerView2;  // 300 x 250 square banner
    std::shared_ptr<sdk::admob::InterstitialAd> interstitial;
    std::shared_ptr<sdk::admob::RewardedAd> rewardBasedVideo;
    std::shared_ptr<sdk::admob::RewardedInterstitialAd> rewardedInterstitialAd;
    sdk::admob::AdRequest request_reward;
    sdk::admob::AdRequest request_rewardedInterstitial;
    sdk::admob::AdRequest request_Inter;
    sdk::admob::AdRequest request_Banner;
    sdk::admob::AdRequest request_Banner2;

    /// The placement text of ad events that name no placement of their own.
    static constexpr const char* kPlacementPlaceholder = "<AD_PLACEMENT_OR_UNIT_ID>";

    void start() override;
    void on_destroy() override;

    bool ShowInterstitial();
    bool ShowRewardBasedVideo();
    bool ShowRewardedInterstitialAd();

    void ShowBanner_Top();
    void ShowBanner_Bottom();
    void ShowBanner_TopLeft();
    void ShowBanner_TopRight();
    void ShowBanner_BottomLeft();
    void ShowBanner_BottomRight();
    void ShowBanner_Center();
    void ShowSquareBanner();
    void HideBanner();
    void HideSquareBanner();
    void ShowBanner();
    void DestroyBanner();

    void RequestBanners();
    void RequestRewardBasedVideo();
    void RequestInterstitial();
    void RequestRewardedInterstitial();

    // ---- banner events
    void HandleAdLoaded(const sdk::admob::EventArgs& args);
    void HandleAdFailedToLoad(const sdk::admob::AdFailedToLoadEventArgs& args);
    void HandleAdOpened(const sdk::admob::EventArgs& args);
    void HandleAdClosed(const sdk::admob::EventArgs& args);
    void HandleAdLeftApplication(const sdk::admob::EventArgs& args);
    // ---- interstitial events
    void HandleInterstitialLoaded(const sdk::admob::EventArgs& args);
    void HandleInterstitialFailedToLoad(const sdk::admob::AdFailedToLoadEventArgs& args);
    void HandleInterstitialOpened(const sdk::admob::EventArgs& args);
    void HandleInterstitialClosed(const sdk::admob::EventArgs& args);
    void HandleInterstitialLeftApplication(const sdk::admob::EventArgs& args);
    // ---- rewarded video events
    void HandleRewardBasedVideoLoaded(const sdk::admob::EventArgs& args);
    void HandleRewardBasedVideoFailedToLoad(const sdk::admob::AdFailedToLoadEventArgs& args);
    void HandleRewardBasedVideoOpened(const sdk::admob::EventArgs& args);
    void HandleRewardBasedVideoClosed(const sdk::admob::EventArgs& args);
    void HandleRewardBasedVideoRewarded(const sdk::admob::Reward& args);
    void HandleRewardBasedVideoLeftApplication(const sdk::admob::EventArgs& args);
    // ---- rewarded interstitial events
    void HandleAdFailedToPresent(const sdk::admob::AdError& args);
    void HandleAdDidPresent(const sdk::admob::EventArgs& args);
    void HandleAdDidDismiss(const sdk::admob::EventArgs& args);
    void HandlePaidEvent(const sdk::admob::AdValue& args);

private:
    /// Handlers reach this adapter only while it lives.
    template <class Arg>
    std::function<void(const Arg&)> bind(void (AdMobAds::*handler)(const Arg&)) {
        engine::Ref<AdMobAds> self(this);
        return [self, handler](const Arg& a) {
            if (AdMobAds* s = self.get()) (s->*handler)(a);
        };
    }
    void show_banner_at(sdk::admob::AdPosition p);
};
