#pragma once
// Stand-in for the Admob network's SDK: banners, interstitials, rewarded videos, rewarded
// interstitials and native ads. Loads answer after a delay in real time and may find no
// fill; a full-screen ad holds the screen for a while and then closes; events reach the
// handlers on the main thread in a later frame.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/ads/ad_simulation.h"

namespace engine {
class GameObject;
}

namespace sdk::admob {

/// A list of handlers; they run in the order they were added.
template <class Arg>
class Event {
public:
    void add(std::function<void(const Arg&)> f) { handlers_.push_back(std::move(f)); }
    void fire(const Arg& a) const {
        for (const auto& h : handlers_)
            if (h) h(a);
    }
    void clear() { handlers_.clear(); }
    std::size_t size() const { return handlers_.size(); }

private:
    std::vector<std::function<void(const Arg&)>> handlers_;
};

struct EventArgs {
    std::string text() const { return "EventArgs"; }
};
struct AdFailedToLoadEventArgs {
    std::string Message;
    std::string text() const { return "AdFailedToLoadEventArgs: " + Message; }
};
struct AdError {
    std::string Message;
};
struct Reward {
    std::string Type;
    double Amount = 0.0;
};
struct AdValue {
    long long ValueMicros = 0;
    std::string CurrencyCode;
};

/// Requests carry no targeting in this game; the builder exists for the SDK's shape.
struct AdRequest {
    class Builder {
    public:
        AdRequest Build() const { return {}; }
    };
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* ad_position_name(AdPosition p);

struct AdSize {
    int width = 0;
    int height = 0;
    static const AdSize Banner;           // 320 x 50
    static const AdSize MediumRectangle;  // 300 x 250
};

struct InitializationStatus {};

/// Ad objects are handed to the network by address; they are never copied.
struct NonCopyable {
    NonCopyable() = default;
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

namespace MobileAds {
void Initialize(std::function<void(const InitializationStatus&)> done);
bool IsInitialized();
}  // namespace MobileAds

class BannerView : NonCopyable {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position);

    Event<EventArgs> OnAdLoaded;
    Event<AdFailedToLoadEventArgs> OnAdFailedToLoad;
    Event<EventArgs> OnAdOpening;
    Event<EventArgs> OnAdClosed;
    Event<EventArgs> OnAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void SetPosition(AdPosition position);
    void Destroy();

    const std::string& unit() const { return unit_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    bool IsLoaded() const { return loaded_; }
    /// Shown and not hidden; the banner draws only once it has also loaded.
    bool IsVisible() const { return visible_ && !destroyed_; }
    bool IsDestroyed() const { return destroyed_; }
    /// The player taps the banner: it opens the advertiser's page and the game loses focus.
    void Click();

private:
    void redraw();
    std::string unit_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false;
    bool visible_ = true;
    bool destroyed_ = false;
    ads::AliveToken alive_ = ads::make_token();
};

class InterstitialAd : NonCopyable, public std::enable_shared_from_this<InterstitialAd> {
public:
    explicit InterstitialAd(std::string adUnitId);

    Event<EventArgs> OnAdLoaded;
    Event<AdFailedToLoadEventArgs> OnAdFailedToLoad;
    Event<EventArgs> OnAdOpening;
    Event<EventArgs> OnAdClosed;
    Event<EventArgs> OnAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    /// Loaded and not yet shown.
    bool IsLoaded() const { return loaded_ && !shown_ && !destroyed_; }
    void Show();
    void Destroy();
    const std::string& unit() const { return unit_; }

private:
    std::string unit_;
    bool loaded_ = false;
    bool shown_ = false;
    bool destroyed_ = false;
    ads::AliveToken alive_ = ads::make_token();
};

class RewardedAd : NonCopyable, public std::enable_shared_from_this<RewardedAd> {
public:
    explicit RewardedAd(std::string adUnitId);

    Event<EventArgs> OnAdLoaded;
    Event<AdFailedToLoadEventArgs> OnAdFailedToLoad;
    Event<AdError> OnAdFailedToShow;
    Event<EventArgs> OnAdOpening;
    Event<Reward> OnUserEarnedReward;
    Event<EventArgs> OnAdClosed;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded_ && !shown_; }
    void Show();
    const std::string& unit() const { return unit_; }

private:
    std::string unit_;
    bool loaded_ = false;
    bool shown_ = false;
    ads::AliveToken alive_ = ads::make_token();
};

class RewardedInterstitialAd : NonCopyable, public std::enable_shared_from_this<RewardedInterstitialAd> {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd>, std::optional<AdError>)>;
    /// Loads one; the callback gets the ad, or no ad and the error.
    static void LoadAd(const std::string& adUnitId, const AdRequest& request, LoadCallback done);

    Event<AdError> OnAdFailedToPresentFullScreenContent;
    Event<EventArgs> OnAdDidPresentFullScreenContent;
    Event<EventArgs> OnAdDidDismissFullScreenContent;
    Event<AdValue> OnPaidEvent;

    /// Plays the ad; `userEarnedReward` runs when the player has watched it to the end.
    /// An ad plays once: showing it again reports a failure to present.
    void Show(std::function<void(const Reward&)> userEarnedReward);
    bool CanShow() const { return !presented_; }
    const std::string& unit() const { return unit_; }

    explicit RewardedInterstitialAd(std::string adUnitId);

private:
    std::string unit_;
    bool presented_ = false;
    ads::AliveToken alive_ = ads::make_token();
};

/// A loaded native ad: the assets the game lays out itself, and the views it registered.
class NativeAd {
public:
    NativeAd(std::string icon, std::string adchoices, std::string headline, std::string callToAction,
             std::string advertiser);
    /// Texture asset names.
    const std::string& GetIconTexture() const { return icon_; }
    const std::string& GetAdChoicesLogoTexture() const { return adchoices_; }
    const std::string& GetHeadlineText() const { return headline_; }
    const std::string& GetCallToActionText() const { return call_to_action_; }
    const std::string& GetAdvertiserText() const { return advertiser_; }

    bool RegisterIconImageGameObject(engine::GameObject* go);
    bool RegisterAdChoicesLogoGameObject(engine::GameObject* go);
    bool RegisterHeadlineTextGameObject(engine::GameObject* go);
    bool RegisterCallToActionGameObject(engine::GameObject* go);
    bool RegisterAdvertiserTextGameObject(engine::GameObject* go);
    /// Views registered so far (icon, AdChoices, headline, call to action, advertiser).
    int registered_views() const;

private:
    std::string icon_, adchoices_, headline_, call_to_action_, advertiser_;
    engine::GameObject* views_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
};

struct NativeAdEventArgs {
    std::shared_ptr<NativeAd> nativeAd;
};

/// Loads native ads of the unified format for one unit.
class AdLoader : NonCopyable {
public:
    explicit AdLoader(std::string adUnitId);
    Event<NativeAdEventArgs> OnNativeAdLoaded;
    Event<AdFailedToLoadEventArgs> OnAdFailedToLoad;
    void LoadAd(const AdRequest& request);
    const std::string& unit() const { return unit_; }

private:
    std::string unit_;
    ads::AliveToken alive_ = ads::make_token();
};

}  // namespace sdk::admob
