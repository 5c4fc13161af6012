/*
 * Drives the Admob ads through load, show and reload. start initializes the SDK, builds the
 * reusable requests and issues a first load for each format; after that every full-screen show
 * call requests the next ad itself. The Show methods for full-screen ads return whether a show was
 * issued, which lets the sequencer fall through to another network. What happens to an ad
 * afterwards arrives through the Handle methods, which write logs, report analytics events and,
 * for the rewarded video, trigger the payout.
 */
#include "ads/AdMobAds.h"

#include <sstream>

#include "ads/AdIds.h"
#include "ads/AdsLoader.h"
#include "ads/OnRewardedComplete.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "sdk/analytics/analytics.h"

using namespace sdk::admob;
namespace an = sdk::analytics;

engine::Ref<AdMobAds> AdMobAds::instance;

namespace {
// Looked up again for each request, so an id filled in after start is picked up by the next load
// of that format.
const AdIds* ids() { return AdIds::_instance.get(); }
// The member pointer picks which id to read. Without an AdIds object the result is an empty
// string, so the load is still issued, just without a unit id.
std::string id_or_empty(std::string AdIds::*field) { return ids() ? ids()->*field : std::string(); }

// The line is dropped while no sequencer exists, which makes this callable at any point of
// start-up. The sequencer's own Log filters further by its debug flag.
void seq_log(const std::string& line) {
    if (AdsLoader::instance) AdsLoader::instance->Log(line);
}
void ad_event(an::AdAction action, an::AdType type, std::string_view sdk, std::string_view placement) {
    an::Analytics::ad_event(action, type, sdk, placement);
}
// The reward amount in its default text form: 1 -> "1", 2.5 -> "2.5".
std::string amount_text(double v) {
    // The default stream format keeps six significant digits, so 1234567 becomes "1.23457e+06".
    // The text is meant for log lines, not for computing a payout.
    std::ostringstream os;
    os << v;
    return os.str();
}
}  // namespace

void AdMobAds::start() {
    engine::log::info("Admob Ads Loaded");
    if (!instance)
        instance = this;
    else if (instance.get() != this)
        engine::destroy(game_object());  // the rest of this start still runs

    // The completion callback is empty: the loads below are issued without waiting for it.
    MobileAds::Initialize([](const InitializationStatus&) {});
    // request_reward and request_rewardedInterstitial are built only here and reused by every
    // later load of their format, so these lines must stay ahead of the Request calls below.
    request_reward = AdRequest::Builder().Build();
    request_rewardedInterstitial = AdRequest::Builder().Build();
    request_Inter = AdRequest::Builder().Build();

    RequestBanners();
    RequestRewardBasedVideo();
    RequestInterstitial();
    RequestRewardedInterstitial();
}

void AdMobAds::on_destroy() {
    // Banner views are closed explicitly because they are drawn by the SDK outside the engine's
    // scene. Either may still be null if start has not run.
    if (bannerView) bannerView->Destroy();
    if (bannerView2) bannerView2->Destroy();
}

// ---- loading

void AdMobAds::RequestBanners() {
    // Both banners follow the same steps: create the view, attach the handlers, load, hide.
    // Attaching comes before LoadAd so that no event of the load can be missed.
    const std::string banner = id_or_empty(&AdIds::AdmobBannerId);
    engine::log::info("Banner Id : " + banner);
    bannerView = std::make_shared<BannerView>(banner, AdSize::Banner, AdPosition::Bottom);
    bannerView->OnAdLoaded.add(bind(&AdMobAds::HandleAdLoaded));
    bannerView->OnAdFailedToLoad.add(bind(&AdMobAds::HandleAdFailedToLoad));
    bannerView->OnAdOpening.add(bind(&AdMobAds::HandleAdOpened));
    bannerView->OnAdClosed.add(bind(&AdMobAds::HandleAdClosed));
    bannerView->OnAdLeavingApplication.add(bind(&AdMobAds::HandleAdLeftApplication));
    request_Banner = AdRequest::Builder().Build();
    bannerView->LoadAd(request_Banner);
    // A banner appears by itself once loaded, so it is hidden at once and waits for one of the
    // ShowBanner calls.
    bannerView->Hide();

    // The square banner shares its five handlers with the standard one. They ignore which view
    // raised the event, so the log and the analytics events don't tell the two apart.
    const std::string square = id_or_empty(&AdIds::AdmobSquareBanner);
    engine::log::info("Banner Id : " + square);
    bannerView2 = std::make_shared<BannerView>(square, AdSize::MediumRectangle, AdPosition::Bottom);
    bannerView2->OnAdLoaded.add(bind(&AdMobAds::HandleAdLoaded));
    bannerView2->OnAdFailedToLoad.add(bind(&AdMobAds::HandleAdFailedToLoad));
    bannerView2->OnAdOpening.add(bind(&AdMobAds::HandleAdOpened));
    bannerView2->OnAdClosed.add(bind(&AdMobAds::HandleAdClosed));
    bannerView2->OnAdLeavingApplication.add(bind(&AdMobAds::HandleAdLeftApplication));
    request_Banner2 = AdRequest::Builder().Build();
    bannerView2->LoadAd(request_Banner2);
    bannerView2->Hide();
}

void AdMobAds::RequestRewardBasedVideo() {
    // A rewarded ad object can be shown only once, so each load creates a new one and attaches all
    // handlers again. Replacing the pointer gives up this adapter's hold on the previous ad.
    const std::string unit = id_or_empty(&AdIds::AdmobRewardedVideoId);
    engine::log::info("rewarded Id : " + unit);
    rewardBasedVideo = std::make_shared<RewardedAd>(unit);
    rewardBasedVideo->OnAdLoaded.add(bind(&AdMobAds::HandleRewardBasedVideoLoaded));
    rewardBasedVideo->OnAdFailedToLoad.add(bind(&AdMobAds::HandleRewardBasedVideoFailedToLoad));
    rewardBasedVideo->OnAdOpening.add(bind(&AdMobAds::HandleRewardBasedVideoOpened));
    rewardBasedVideo->OnUserEarnedReward.add(bind(&AdMobAds::HandleRewardBasedVideoRewarded));
    rewardBasedVideo->OnAdClosed.add(bind(&AdMobAds::HandleRewardBasedVideoClosed));
    rewardBasedVideo->OnAdClosed.add(bind(&AdMobAds::HandleRewardBasedVideoLeftApplication));
    rewardBasedVideo->LoadAd(request_reward);
}

void AdMobAds::RequestInterstitial() {
    const std::string unit = id_or_empty(&AdIds::AdmobInterstitialId);
    engine::log::info("inter Id : " + unit);
    // An interstitial is also single-use. The previous object is destroyed before the pointer is
    // overwritten, because afterwards nothing here could reach it; on the first call there is
    // none.
    if (interstitial) interstitial->Destroy();
    request_Inter = AdRequest::Builder().Build();
    interstitial = std::make_shared<InterstitialAd>(unit);
    interstitial->OnAdLoaded.add(bind(&AdMobAds::HandleInterstitialLoaded));
    interstitial->OnAdFailedToLoad.add(bind(&AdMobAds::HandleInterstitialFailedToLoad));
    interstitial->OnAdOpening.add(bind(&AdMobAds::HandleInterstitialOpened));
    interstitial->OnAdClosed.add(bind(&AdMobAds::HandleInterstitialClosed));
    interstitial->OnAdLeavingApplication.add(bind(&AdMobAds::HandleInterstitialLeftApplication));
    interstitial->LoadAd(request_Inter);
}

void AdMobAds::RequestRewardedInterstitial() {
    const std::string unit = id_or_empty(&AdIds::AdmobRewardedInterstitialId);
    engine::log::info("rewarded inter Id : " + unit);
    // The ad arrives later through a callback, possibly after this adapter is gone. Capturing a
    // Ref instead of this lets the callback find that out.
    engine::Ref<AdMobAds> self(this);
    RewardedInterstitialAd::LoadAd(
        unit, request_rewardedInterstitial,
        [self](std::shared_ptr<RewardedInterstitialAd> ad, std::optional<AdError> error) {
            AdMobAds* s = self.get();
            // A failed load leaves rewardedInterstitialAd as it was, so an earlier ad that can
            // still be shown is not lost.
            if (!s || error || !ad) return;
            // Handlers are attached per ad, as every successful load delivers a new object. The
            // adapter keeps only the latest one.
            s->rewardedInterstitialAd = ad;
            ad->OnAdFailedToPresentFullScreenContent.add(s->bind(&AdMobAds::HandleAdFailedToPresent));
            ad->OnAdDidPresentFullScreenContent.add(s->bind(&AdMobAds::HandleAdDidPresent));
            ad->OnAdDidDismissFullScreenContent.add(s->bind(&AdMobAds::HandleAdDidDismiss));
            ad->OnPaidEvent.add(s->bind(&AdMobAds::HandlePaidEvent));
        });
}

// ---- showing

bool AdMobAds::ShowInterstitial() {
    // True means that Show was issued, not that the player has seen the ad;
    // HandleInterstitialOpened reports the actual opening. Both outcomes request another ad, so
    // after a miss a later call has a chance to succeed.
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();
        RequestInterstitial();
        return true;
    }
    RequestInterstitial();
    seq_log("Admob interstitial not available yet.");
    return false;
}

bool AdMobAds::ShowRewardBasedVideo() {
    // Works like ShowInterstitial, but a miss is also reported to analytics as a failed show. The
    // reward itself comes later through HandleRewardBasedVideoRewarded, so a true result must not
    // be taken as a completed view.
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
        rewardBasedVideo->Show();
        RequestRewardBasedVideo();
        return true;
    }
    RequestRewardBasedVideo();
    ad_event(an::AdAction::FailedShow, an::AdType::RewardedVideo, "admob", kPlacementPlaceholder);
    return false;
}

bool AdMobAds::ShowRewardedInterstitialAd() {
    bool shown = false;
    // The last loaded ad stays here after it has played; a spent one does not count as
    // shown, so the sequencer moves on to its next network.
    if (rewardedInterstitialAd && rewardedInterstitialAd->CanShow()) {
        rewardedInterstitialAd->Show([](const Reward&) {});
        shown = true;
    }
    // Requested whether or not an ad was shown. The load is asynchronous and replaces the stored
    // ad only when it succeeds, so this line does not affect the result.
    RequestRewardedInterstitial();
    return shown;
}

void AdMobAds::show_banner_at(AdPosition p) {
    // All seven positions move the same standard banner, so a new call relocates it rather than
    // adding another. The position is set before Show so that a hidden banner does not appear at
    // its old place first. Before RequestBanners has run this does nothing.
    if (!bannerView) return;
    bannerView->SetPosition(p);
    bannerView->Show();
}
void AdMobAds::ShowBanner_Top() { show_banner_at(AdPosition::Top); }
void AdMobAds::ShowBanner_Bottom() { show_banner_at(AdPosition::Bottom); }
void AdMobAds::ShowBanner_TopLeft() { show_banner_at(AdPosition::TopLeft); }
void AdMobAds::ShowBanner_TopRight() { show_banner_at(AdPosition::TopRight); }
void AdMobAds::ShowBanner_BottomLeft() { show_banner_at(AdPosition::BottomLeft); }
void AdMobAds::ShowBanner_BottomRight() { show_banner_at(AdPosition::BottomRight); }
void AdMobAds::ShowBanner_Center() { show_banner_at(AdPosition::Center); }

void AdMobAds::ShowSquareBanner() {
    if (!bannerView2) return;
    // The view was created at the bottom; each show moves it to the bottom right corner, the only
    // place this class shows it.
    bannerView2->SetPosition(AdPosition::BottomRight);
    bannerView2->Show();
}
void AdMobAds::HideBanner() {
    if (bannerView) bannerView->Hide();
}
void AdMobAds::HideSquareBanner() {
    if (bannerView2) bannerView2->Hide();
}
// Shows the standard banner wherever it was last placed: at the bottom after creation, or at the
// position of the latest ShowBanner_ call.
void AdMobAds::ShowBanner() {
    if (bannerView) bannerView->Show();
}
void AdMobAds::DestroyBanner() {
    if (bannerView) bannerView->Destroy();
}

// ---- banner events

void AdMobAds::HandleAdLoaded(const EventArgs&) { engine::log::info("HandleAdLoaded event received"); }

// A failed banner load is reported as a failed show, with the SDK's message passed in the
// placement argument.
void AdMobAds::HandleAdFailedToLoad(const AdFailedToLoadEventArgs& args) {
    engine::log::info("HandleFailedToReceiveAd event received with message: " + args.Message);
    ad_event(an::AdAction::FailedShow, an::AdType::Banner, "admob", args.Message);
}

// A banner opens its overlay when the player taps it, hence the click event rather than a show
// event.
void AdMobAds::HandleAdOpened(const EventArgs&) {
    engine::log::info("HandleAdOpened event received");
    ad_event(an::AdAction::Clicked, an::AdType::Banner, "admob", "");
}

void AdMobAds::HandleAdClosed(const EventArgs&) { engine::log::info("HandleAdClosed event received"); }

// Only logged; a banner tap is counted in HandleAdOpened.
void AdMobAds::HandleAdLeftApplication(const EventArgs&) {
    engine::log::info("HandleAdLeftApplication event received");
}

// ---- interstitial events

void AdMobAds::HandleInterstitialLoaded(const EventArgs& args) {
    engine::log::info("HandleInterstitialLoaded event received");
    seq_log("Google Mobile Interstitial Ads Loaded Event Received: " + args.text());
}

// The engine log gets the plain Message, while the sequencer's log and analytics get the text form
// of the whole argument.
void AdMobAds::HandleInterstitialFailedToLoad(const AdFailedToLoadEventArgs& args) {
    engine::log::info("HandleInterstitialFailedToLoad event received with message: " + args.Message);
    seq_log("Google Mobile Interstitial Ads Event Received Failed To Load: " + args.text());
    ad_event(an::AdAction::FailedShow, an::AdType::Interstitial, "admob", args.text());
}

// The show is counted here, when the ad really opens, and not in ShowInterstitial, which only
// knows that it asked for it.
void AdMobAds::HandleInterstitialOpened(const EventArgs& args) {
    engine::log::info("HandleInterstitialOpened event received");
    seq_log("Google Mobile Interstitial Ad Open Event Received: " + args.text());
    ad_event(an::AdAction::Show, an::AdType::Interstitial, "admob", args.text());
}

void AdMobAds::HandleInterstitialClosed(const EventArgs& args) {
    engine::log::info("HandleInterstitialClosed event received");
    seq_log("Google Mobile Interstitial Ad Close Event Received: " + args.text());
}

// Leaving the app from an interstitial means that the player followed the ad, so this is where its
// click is counted.
void AdMobAds::HandleInterstitialLeftApplication(const EventArgs& args) {
    engine::log::info("HandleInterstitialLeftApplication event received");
    ad_event(an::AdAction::Clicked, an::AdType::Interstitial, "admob", args.text());
}

// ---- rewarded video events

void AdMobAds::HandleRewardBasedVideoLoaded(const EventArgs& args) {
    engine::log::info("HandleRewardBasedVideoLoaded event received");
    seq_log("Google Mobile Rewarded Ad Loaded Event Received: " + args.text());
}

// A failed load is not retried from here; the next ShowRewardBasedVideo call issues a new request.
void AdMobAds::HandleRewardBasedVideoFailedToLoad(const AdFailedToLoadEventArgs& args) {
    engine::log::info("HandleRewardBasedVideoFailedToLoad event received with message: " + args.text());
    seq_log("Google Mobile Rewarded Ad Failed To Load Event Received: " + args.text());
    ad_event(an::AdAction::FailedShow, an::AdType::RewardedVideo, "admob", args.text());
}

void AdMobAds::HandleRewardBasedVideoOpened(const EventArgs& args) {
    engine::log::info("HandleRewardBasedVideoOpened event received");
    seq_log("Google Mobile Rewarded Ad Open Event Received: " + args.text());
    ad_event(an::AdAction::Loaded, an::AdType::RewardedVideo, "admob", args.text());
}

void AdMobAds::HandleRewardBasedVideoClosed(const EventArgs& args) {
    engine::log::info("HandleRewardBasedVideoClosed event received");
    seq_log("Google Mobile Rewarded Ad Closed Event Received: " + args.text());
    ad_event(an::AdAction::Clicked, an::AdType::RewardedVideo, "admob", args.text());
}

// The only handler that pays out. GiveReward takes no arguments, so the SDK's amount and type
// reach only the log lines and do not decide what the player gets.
void AdMobAds::HandleRewardBasedVideoRewarded(const Reward& args) {
    if (OnRewardedComplete::instance)
        OnRewardedComplete::instance->GiveReward();
    else
        engine::log::warning("No OnRewardedComplete in the scene: the reward stays pending");
    engine::log::info("HandleRewardBasedVideoRewarded event received for " + amount_text(args.Amount) + " " +
                      args.Type);
    seq_log("Google Mobile Rewarded Ad Give Reward Event Received: " + args.Type + " " + amount_text(args.Amount));
    ad_event(an::AdAction::RewardReceived, an::AdType::RewardedVideo, "admob", "");
}

void AdMobAds::HandleRewardBasedVideoLeftApplication(const EventArgs&) {
    engine::log::info("HandleRewardBasedVideoLeftApplication event received");
}

// ---- rewarded interstitial events

void AdMobAds::HandleAdFailedToPresent(const AdError&) {
    RequestRewardedInterstitial();
    engine::log::info("Rewarded interstitial ad has failed to present.");
    ad_event(an::AdAction::FailedShow, an::AdType::RewardedVideo, "admob interstitial rewarded",
             kPlacementPlaceholder);
}

// The next ad is requested while this one is on screen, to have it ready by the time the player
// returns.
void AdMobAds::HandleAdDidPresent(const EventArgs&) {
    RequestRewardedInterstitial();
    engine::log::info("Rewarded interstitial ad has presented.");
    ad_event(an::AdAction::Show, an::AdType::RewardedVideo, "admob interstitial rewarded", kPlacementPlaceholder);
}

// No request is needed here, since HandleAdDidPresent has already issued one.
void AdMobAds::HandleAdDidDismiss(const EventArgs&) {
    engine::log::info("Rewarded interstitial ad has dismissed presentation.");
}

// The reported ad value is not used; only the fact that the event came is logged.
void AdMobAds::HandlePaidEvent(const AdValue&) {
    engine::log::info("Rewarded interstitial ad has received a paid event.");
}
