/*
 * Adapts the video network to the ad chain: it starts the network if the switch allows, offers
 * show calls that report whether an ad was requested, and receives the network's callbacks.
 * start() must have run with the switch on before any show call can succeed. A finished rewarded
 * video leads from on_finish to OnRewardedComplete, which pays.
 */
#include "ads/UnityAds.h"

#include "ads/AdIds.h"
#include "ads/AdsLoader.h"
#include "ads/OnRewardedComplete.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "sdk/analytics/analytics.h"

namespace video = sdk::video_ads;
namespace an = sdk::analytics;

engine::Ref<UnityAds> UnityAds::instance;

UnityAds::UnityAds() : myPlacementId("rewardedVideo") {}

void UnityAds::awake() {
    if (!instance) instance = this;
    expose("TestShowRewarded", [this] { TestShowRewarded(); });
}

void UnityAds::start() {
    // This adapter accepts either spelling of the switch.
    AdsLoader* loader = AdsLoader::instance.get();
    // A status still null matches neither spelling, so the adapter stays uninitialised and both
    // show methods return false.
    if (!loader || !(loader->UnityStatus == "true" || loader->UnityStatus == "True")) return;
    gameId = AdIds::_instance ? AdIds::_instance->UnityAdId : std::string();
    // Registered before initialize so that no callback raised during start-up is missed.
    video::Advertisement::add_listener(this);
    listening_ = true;
    video::Advertisement::initialize(gameId, loader->isTestAds);
    initialised_ = true;
}

void UnityAds::on_destroy() {
    // The world may already be gone at shutdown, so it is checked before the network is looked up
    // to drop this listener.
    if (listening_ && engine::World::has_current())
        if (auto* net = engine::World::current().find_system<video::VideoAdNetwork>()) net->remove_listener(this);
    listening_ = false;
}

bool UnityAds::ShowInterstitial() {
    // False lets a caller such as RandomAds try its next option; true means only that show was
    // called, not that the ad was watched.
    if (!initialised_ || !video::Advertisement::is_ready()) return false;
    video::Advertisement::show();
    return true;
}

bool UnityAds::ShowRewarded() {
    if (!initialised_ || !video::Advertisement::is_ready(myPlacementId)) return false;
    video::Advertisement::show(myPlacementId);
    return true;
}

void UnityAds::TestShowRewarded() {
    if (initialised_ && video::Advertisement::is_ready(myPlacementId))
        video::Advertisement::show(myPlacementId);
    else
        engine::log::info("Ads Not ready.");
}

void UnityAds::on_ready(const std::string&) { AdLoaded = true; }
void UnityAds::on_error(const std::string&) { AdDidError = true; }
void UnityAds::on_start(const std::string&) { AdStarted = true; }

void UnityAds::on_finish(const std::string& placement, video::ShowResult showResult) {
    // Other placements, such as plain interstitials, must not pay a reward.
    if (placement != myPlacementId) return;
    switch (showResult) {
        case video::ShowResult::Failed:
            engine::log::info("Unity Ads Failed to load.");
            an::Analytics::ad_event(an::AdAction::FailedShow, an::AdType::Interstitial, "Unity", "");
            break;
        case video::ShowResult::Skipped:
            engine::log::info("Unity Rewarded Ad Skipped.");
            break;
        case video::ShowResult::Finished:
            // Only a video watched to the end pays; a skipped one leaves the profile flags
            // untouched.
            if (OnRewardedComplete::instance)
                OnRewardedComplete::instance->GiveReward();
            else
                engine::log::warning("No OnRewardedComplete in the scene: the reward stays pending");
            an::Analytics::ad_event(an::AdAction::RewardReceived, an::AdType::RewardedVideo, "Unity", "");
            break;
    }
}
