/*
 * Gives each Admob ad kind its loading, showing and event behaviour on top of AdSimulation, which
 * supplies the delays, the fill and the full-screen queue. Loads go through load_unit, except that
 * rewarded interstitials use a static call that creates the ad only on a fill. Full-screen kinds
 * build a Presentation whose opened and closed callbacks fire the SDK's events, while banners draw
 * themselves through AdViews. Callbacks refer to the ad object by address, so each is queued with
 * a token that expires with that object. Event handlers are therefore run from the simulation's
 * pass, not from inside the call that caused them.
 */
#include "sdk/ads/admob.h"

#include "engine/core/log.h"
#include "engine/core/texts.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace sdk::admob {

using ads::AdSimulation;
using ads::Network;

namespace {
// Set by Initialize and read back by IsInitialized; loading and showing here do not depend on it.
bool g_initialized = false;

const char* kNoFill = "No fill.";
const char* kNoUnit = "Ad unit id is empty.";

// Native ads the stand-in network serves.
struct NativeCreative {
    const char* icon;
    const char* headline;
    const char* cta;
    const char* advertiser;
};
// Each icon name must also appear in the list in make_native_pictures, which registers the texture
// under that name.
constexpr NativeCreative kNatives[] = {
    {"native_icon_racer", "Street Racer: drift the city", "Install", "Northbridge Games"},
    {"native_icon_chess", "Chess Puzzles Daily", "Play now", "Quiet Square"},
    {"native_icon_farm", "Harvest Valley", "Install", "Meadow Works"},
};

// The creatives' pictures: flat squares in each creative's colour, held here because the
// texture registry only keeps what someone owns.
void make_native_pictures() {
    // Doubles as the done flag: once filled, later calls return at once, so the textures are made
    // and registered a single time.
    static std::vector<engine::TextureRef> held;
    if (!held.empty()) return;
    const struct {
        const char* name;
        std::uint8_t r, g, b;
    } pictures[] = {{"native_icon_racer", 200, 60, 40},
                    {"native_icon_chess", 70, 70, 90},
                    {"native_icon_farm", 80, 160, 60},
                    {"native_adchoices", 40, 150, 220}};
    for (const auto& p : pictures) {
        constexpr int kSize = 16;
        std::vector<std::uint8_t> rgba(kSize * kSize * 4);
        for (int i = 0; i < kSize * kSize; ++i) {
            // True on the outermost ring of pixels, which is painted white. With 16 pixels a side,
            // i = 16 starts the second row (left edge), i = 31 ends it (right edge), i below 16 is
            // the top row and i from 240 up is the bottom row.
            const bool edge = i % kSize == 0 || i % kSize == kSize - 1 || i < kSize || i >= kSize * (kSize - 1);
            rgba[i * 4 + 0] = edge ? 255 : p.r;
            rgba[i * 4 + 1] = edge ? 255 : p.g;
            rgba[i * 4 + 2] = edge ? 255 : p.b;
            rgba[i * 4 + 3] = 255;
        }
        held.push_back(std::make_shared<engine::Texture>(kSize, kSize, std::move(rgba), p.name));
        engine::textures::put(p.name, held.back());
    }
}

// Every load of a unit: an empty unit fails in a later frame without asking the network;
// otherwise the network answers after its delay with a fill or "No fill.". `destroyed`,
// where the ad kind has it, drops an answer that comes after Destroy().
void load_unit(const std::string& unit, const ads::AliveToken& alive, Event<AdFailedToLoadEventArgs>& failed,
               std::function<void()> filled, const bool* destroyed = nullptr) {
    // The lambdas below hold references into the ad object. This works because the simulation
    // skips them once `alive` has expired, so the token passed must belong to the same object as
    // `failed`, `destroyed` and whatever `filled` touches.
    auto& sim = AdSimulation::get();
    if (unit.empty()) {
        sim.post(alive, [&failed] { failed.fire({kNoUnit}); });
        return;
    }
    sim.load(Network::Admob, alive, [&failed, filled = std::move(filled), destroyed](bool fill) {
        // Read through the pointer when the answer arrives, not when the load starts, so a
        // Destroy() made during the delay counts. It silences both outcomes, fill and no fill.
        if (destroyed && *destroyed) return;
        if (fill)
            filled();
        else
            failed.fire({kNoFill});
    });
}

// The answer of a filled load for the ad kinds that only remember it.
std::function<void()> mark_loaded(bool& loaded, Event<EventArgs>& on_loaded) {
    // The flag is set before the handlers run, so an OnAdLoaded handler can already call Show().
    return [&loaded, &on_loaded] {
        loaded = true;
        on_loaded.fire({});
    };
}

// A full-screen show; the caller adds what opening and closing report.
AdSimulation::Presentation full_screen(const char* format, const std::string& unit, bool rewarded,
                                       const ads::AliveToken& alive, std::shared_ptr<void> keep) {
    // `keep` comes from weak_from_this().lock() and is null when no shared_ptr owns the ad. Then
    // the callbacks run only while the token lives; with a `keep`, the ad survives until its
    // closed callback has run, even if the game lets go of it.
    AdSimulation::Presentation p;
    p.network = Network::Admob;
    p.format = format;
    p.unit = unit;
    p.rewarded = rewarded;
    p.alive = alive;
    p.keep = std::move(keep);
    return p;
}
}  // namespace

namespace {
engine::Anchor anchor_of(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return engine::Anchor::Top;
        case AdPosition::Bottom: return engine::Anchor::Bottom;
        case AdPosition::TopLeft: return engine::Anchor::TopLeft;
        case AdPosition::TopRight: return engine::Anchor::TopRight;
        case AdPosition::BottomLeft: return engine::Anchor::BottomLeft;
        case AdPosition::BottomRight: return engine::Anchor::BottomRight;
        case AdPosition::Center: return engine::Anchor::Center;
    }
    // Reached only by a value outside the enumeration, which is treated as Bottom.
    return engine::Anchor::Bottom;
}
}  // namespace

const AdSize AdSize::Banner{320, 50};
const AdSize AdSize::MediumRectangle{300, 250};

const char* ad_position_name(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return "Top";
        case AdPosition::Bottom: return "Bottom";
        case AdPosition::TopLeft: return "TopLeft";
        case AdPosition::TopRight: return "TopRight";
        case AdPosition::BottomLeft: return "BottomLeft";
        case AdPosition::BottomRight: return "BottomRight";
        case AdPosition::Center: return "Center";
    }
    return "?";
}

// IsInitialized() is true as soon as this returns, although `done` runs in a later pass.
void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done) {
    g_initialized = true;
    if (!done) return;
    // The SDK reports its adapters' status later, like every other event.
    static ads::AliveToken forever = ads::make_token();
    // No ad object stands behind this event, so it is tied to a static token that lasts as long as
    // the program and cannot lapse before delivery.
    AdSimulation::get().post(forever, [done] { done(InitializationStatus{}); });
}

bool MobileAds::IsInitialized() { return g_initialized; }

// ---- banners

BannerView::BannerView(std::string adUnitId, AdSize size, AdPosition position)
    : unit_(std::move(adUnitId)), size_(size), position_(position) {}

void BannerView::LoadAd(const AdRequest&) {
    if (destroyed_) return;
    auto loaded = mark_loaded(loaded_, OnAdLoaded);
    // The flag and the OnAdLoaded handlers come first and the redraw last, so a Hide() or
    // SetPosition() made in a handler is already reflected. A failed reload leaves loaded_ alone,
    // so a banner already on screen stays up.
    load_unit(unit_, alive_, OnAdFailedToLoad, [this, loaded] {
        loaded();
        redraw();
    }, &destroyed_);
}

// After Destroy() this sets visible_ but draws nothing, since IsVisible() also checks destroyed_.
void BannerView::Show() {
    visible_ = true;
    redraw();
}
void BannerView::Hide() {
    visible_ = false;
    redraw();
}
void BannerView::SetPosition(AdPosition position) {
    position_ = position;
    redraw();
}

// Hides the view at once but does not remove it: the token lives as long as this object, and prune
// destroys the view only after it expires.
void BannerView::Destroy() {
    destroyed_ = true;
    visible_ = false;
    loaded_ = false;
    redraw();
}

void BannerView::redraw() {
    // Drawn at once, so the frame that asked for the banner already shows it.
    ads::BannerLook look;
    // Both conditions are needed: a banner is visible from construction, yet has nothing to draw
    // until a load fills.
    look.drawn = IsVisible() && loaded_;
    look.width = size_.width;
    look.height = size_.height;
    look.anchor = static_cast<int>(anchor_of(position_));
    look.label = engine::texts::format("ads.test_banner", {{"w", std::to_string(size_.width)}, {"h", std::to_string(size_.height)}});
    AdSimulation::get().views().place_banner(this, alive_, look);
}

// Only a banner that is being drawn can be tapped, hence the same test as in redraw.
void BannerView::Click() {
    if (!IsVisible() || !loaded_) return;
    auto& sim = AdSimulation::get();
    sim.post(alive_, [this] {
        OnAdOpening.fire({});
        OnAdLeavingApplication.fire({});
    });
}

// ---- interstitials

InterstitialAd::InterstitialAd(std::string adUnitId) : unit_(std::move(adUnitId)) {}

// Loading again does not reset shown_, so an ad that has been shown stays not ready; another show
// needs a new object.
void InterstitialAd::LoadAd(const AdRequest&) {
    if (destroyed_) return;
    load_unit(unit_, alive_, OnAdFailedToLoad, mark_loaded(loaded_, OnAdLoaded), &destroyed_);
}

void InterstitialAd::Show() {
    if (!IsLoaded()) return;  // the real SDK ignores a show with nothing ready
    // Set when the show is queued, not when it opens, so a second Show() is ignored even while the
    // first still waits for the screen.
    shown_ = true;
    AdSimulation::Presentation p = full_screen("interstitial", unit_, false, alive_, weak_from_this().lock());
    p.opened = [this] { OnAdOpening.fire({}); };
    p.closed = [this](bool) { OnAdClosed.fire({}); };
    AdSimulation::get().present(std::move(p));
}

void InterstitialAd::Destroy() {
    // Stops loading; a show already on screen still reports its events.
    destroyed_ = true;
}

// ---- rewarded videos

RewardedAd::RewardedAd(std::string adUnitId) : unit_(std::move(adUnitId)) {}

// There is no Destroy() for this kind, so no destroyed flag is passed; an answer is dropped only
// when the object itself has gone.
void RewardedAd::LoadAd(const AdRequest&) {
    load_unit(unit_, alive_, OnAdFailedToLoad, mark_loaded(loaded_, OnAdLoaded));
}

void RewardedAd::Show() {
    if (!IsLoaded()) {
        // Unlike an interstitial, a rewarded ad that is not ready reports the failure, in a later
        // pass.
        AdSimulation::get().post(alive_, [this] { OnAdFailedToShow.fire({"The ad is not ready."}); });
        return;
    }
    shown_ = true;
    AdSimulation::Presentation p = full_screen("rewarded", unit_, true, alive_, weak_from_this().lock());
    p.opened = [this] { OnAdOpening.fire({}); };
    // The reward is reported before the close, so an OnAdClosed handler can rely on it having been
    // granted. If the player presses the close button, watched is false and only OnAdClosed fires.
    p.closed = [this](bool watched) {
        if (watched) OnUserEarnedReward.fire({"Reward", 1.0});
        OnAdClosed.fire({});
    };
    AdSimulation::get().present(std::move(p));
}

// ---- rewarded interstitials

RewardedInterstitialAd::RewardedInterstitialAd(std::string adUnitId) : unit_(std::move(adUnitId)) {}

void RewardedInterstitialAd::LoadAd(const std::string& adUnitId, const AdRequest&, LoadCallback done) {
    auto& sim = AdSimulation::get();
    // The pending load keeps itself alive; the callback decides what lives on.
    auto token = ads::make_token();
    // No ad object exists yet to own the token, so the queued lambda holds it. The token stays
    // valid until the simulation drops the lambda, after the answer has been delivered.
    auto keep = std::make_shared<ads::AliveToken>(token);
    if (adUnitId.empty()) {
        sim.post(token, [keep, done] {
            if (done) done(nullptr, AdError{kNoUnit});
        });
        return;
    }
    sim.load(Network::Admob, token, [keep, adUnitId, done](bool filled) {
        if (!done) return;
        if (filled)
            done(std::make_shared<RewardedInterstitialAd>(adUnitId), std::nullopt);
        else
            done(nullptr, AdError{kNoFill});
    });
}

void RewardedInterstitialAd::Show(std::function<void(const Reward&)> userEarnedReward) {
    auto& sim = AdSimulation::get();
    if (presented_) {
        sim.post(alive_, [this] { OnAdFailedToPresentFullScreenContent.fire({"The ad has already been shown."}); });
        return;
    }
    // Set before queuing, so a second Show() reports a failure even if the first has not opened
    // yet. Nothing resets it.
    presented_ = true;
    AdSimulation::Presentation p =
        full_screen("rewarded_interstitial", unit_, true, alive_, weak_from_this().lock());
    p.opened = [this] {
        OnAdDidPresentFullScreenContent.fire({});
        // The value is in millionths of the currency unit: 1500 is 0.0015 USD. It is reported on
        // opening, whether or not the ad is then watched to the end.
        OnPaidEvent.fire({1500, "USD"});
    };
    // The game's callback is copied into the closure, because it runs only when the ad closes. It
    // comes before the dismissal event and is skipped when the ad was cut short.
    p.closed = [this, userEarnedReward](bool watched) {
        if (watched && userEarnedReward) userEarnedReward(Reward{"Reward", 1.0});
        OnAdDidDismissFullScreenContent.fire({});
    };
    sim.present(std::move(p));
}

// ---- native ads

NativeAd::NativeAd(std::string icon, std::string adchoices, std::string headline, std::string callToAction,
                   std::string advertiser)
    : icon_(std::move(icon)),
      adchoices_(std::move(adchoices)),
      headline_(std::move(headline)),
      call_to_action_(std::move(callToAction)),
      advertiser_(std::move(advertiser)) {}

// This and the four methods below store the pointer even when it is null: passing null clears that
// slot and returns false. The objects are not owned here.
bool NativeAd::RegisterIconImageGameObject(engine::GameObject* go) { return (views_[0] = go) != nullptr; }
bool NativeAd::RegisterAdChoicesLogoGameObject(engine::GameObject* go) { return (views_[1] = go) != nullptr; }
bool NativeAd::RegisterHeadlineTextGameObject(engine::GameObject* go) { return (views_[2] = go) != nullptr; }
bool NativeAd::RegisterCallToActionGameObject(engine::GameObject* go) { return (views_[3] = go) != nullptr; }
bool NativeAd::RegisterAdvertiserTextGameObject(engine::GameObject* go) { return (views_[4] = go) != nullptr; }

int NativeAd::registered_views() const {
    int n = 0;
    for (auto* v : views_) n += v != nullptr;
    return n;
}

AdLoader::AdLoader(std::string adUnitId) : unit_(std::move(adUnitId)) {}

// The choice uses the world's own generator, not the simulation's, so each load with a unit
// advances the game's random sequence. An empty unit, which can only fail, draws nothing.
void AdLoader::LoadAd(const AdRequest&) {
    // The creative is drawn as a load with a unit starts, not when the network answers.
    const int pick =
        unit_.empty() ? 0 : engine::World::current().random().range(0, static_cast<int>(std::size(kNatives)));
    load_unit(unit_, alive_, OnAdFailedToLoad, [this, pick] {
        // Must come before the event: handlers receive only texture names, and the pictures have
        // to be registered by the time they look them up.
        make_native_pictures();
        const NativeCreative& c = kNatives[pick];
        OnNativeAdLoaded.fire({std::make_shared<NativeAd>(c.icon, "native_adchoices", c.headline, c.cta, c.advertiser)});
    });
}

}  // namespace sdk::admob
