/*
 * Fetches ad settings, account links and placements in three separate requests and copies them
 * into whichever linked components are present. awake() keeps a single client alive across scenes,
 * start() sends the requests, and each answer goes to its own Apply method. Nothing here orders
 * the answers, so no Apply method relies on another having run. The ad settings lead to LoadAds()
 * after a delay, while the placements decide which of the random sequence and the ad manager is
 * enabled.
 */
#include "server/AdsLinker.h"

#include <optional>
#include <type_traits>

#include "ads/AdIds.h"
#include "ads/AdsLoader.h"
#include "ads/RandomAds.h"
#include "ads/RemoteValues.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/system.h"
#include "server/PublisherConfig.h"
#include "server/PublisherRequest.h"
#include "server/Root.h"
#include "server/UrlText.h"

namespace {
// Targets keep a server text either as optional (null until the server says) or plain.
template <class T>
void put(T& dst, const std::optional<std::string>& v) {
    // An optional target keeps the difference between an absent text and an empty one; a plain
    // string gets "" for both. The choice is made at compile time, as the second branch would turn
    // null into "" for an optional too.
    if constexpr (std::is_same_v<T, std::optional<std::string>>) dst = v;
    else dst = v.value_or("");
}
// On failure dst keeps its old value and the key is logged, with null standing for an absent text.
bool put_int(int& dst, const std::optional<std::string>& v, const char* key) {
    auto n = JsonFields::integer(v);
    if (!n) {
        engine::log::error(std::string("AdsLinker: \"") + key + "\" is not a whole number: '" + v.value_or("null") + "'");
        return false;
    }
    dst = *n;
    return true;
}
}  // namespace

void AdsLinker::awake() {
    // The first client keeps asking for the game; a scene that brings another (one started
    // directly, then left and entered again) must not send the requests a second time.
    AdsLinker* first = engine::World::current().find_object_of_type<AdsLinker>(true);
    // The search can return this very object, so only a different one marks this as the duplicate.
    if (first && first != this) {
        engine::log::info("AdsLinker: a server client is already running; dropping this one");
        engine::destroy(game_object());
        return;
    }
    BundleId = engine::Application::package_id();
    // A key already set on the component wins over the configured one.
    if (ApiKey.empty()) ApiKey = PublisherConfig::api_key();
    engine::World::current().dont_destroy_on_load(game_object());
    // Registers the name that the delayed invoke("LoadAds", ...) calls use.
    expose("LoadAds", [this] { LoadAds(); });
}

void AdsLinker::start() {
    if (game_object()->destroy_pending()) return;  // a dropped duplicate
    RequestAdsData();
    RequestAccountInfo();
    RequestPlacementData();
}

void AdsLinker::RequestAdsData() {
    // Each callback holds this reference and tests it first, since an answer can arrive after the
    // object has been destroyed. The last callback here carries no data and still schedules
    // LoadAds, with the ad values left as they were.
    engine::Ref<AdsLinker> self(this);
    start_coroutine(PublisherRequest::Run(
        PublisherConfig::base_url() + "/api/GameInfo/getdata?BundelId=" + UrlText::Value(BundleId) + "&key=" +
            UrlText::Value(ApiKey),
        [self](Root& m) { if (self) self->ApplyAdsData(m); },
        [self] { if (self) self->invoke("LoadAds", 1.0f); }));
}

void AdsLinker::RequestAccountInfo() {
    engine::Ref<AdsLinker> self(this);
    start_coroutine(PublisherRequest::Run(PublisherConfig::base_url() + "/api/Account/GetDetail?key=" +
                                              UrlText::Value(ApiKey),
                                          [self](Root& m) { if (self) self->ApplyAccountInfo(m); }));
}

void AdsLinker::RequestPlacementData() {
    engine::Ref<AdsLinker> self(this);
    start_coroutine(PublisherRequest::Run(
        PublisherConfig::base_url() + "/api/PlacementData/get?bundleId=" + UrlText::Value(BundleId) + "&key=" +
            UrlText::Value(ApiKey),
        [self](Root& m) {
            if (!self) return;
            self->ApplyPlacementData(m);
            // ApplyPlacementData() enables RemoteScript once it has taken every value, so a
            // component that is still disabled means it stopped early, and analytics is started
            // from here instead.
            if (self->RemoteScript && !self->RemoteScript->enabled()) self->RemoteScript->StartAnalytics();
        },
        [self] {
            if (!self) return;
            // No placement values arrive on this path, so AdManager is enabled without a look at
            // randomAds.
            if (self->AdManager) self->AdManager->set_enabled(true);
            // The facade stays off (no thresholds), but the session's events still go out.
            if (self->RemoteScript) self->RemoteScript->StartAnalytics();
        },
        [self] { if (self && self->RemoteScript) self->RemoteScript->StartAnalytics(); }));
}

void AdsLinker::ApplyAdsData(const Root& model) {
    if (!model.UserApp) {
        engine::log::error("AdsLinker: the ad configuration answer has no \"UserApp\"");
        return;
    }
    const UserApp& u = *model.UserApp;
    if (AdManager) {
        put(AdManager->AdmobStatus, u.AdmobEnable);
        put(AdManager->AppLovinStatus, u.AplovinEnable);
        put(AdManager->UnityStatus, u.UnityEnable);
    }
    if (AdsScript) {
        put(AdsScript->AdmobAppId, u.AdmobAppID);
        put(AdsScript->AdmobBannerId, u.AdmobBannerID);
        put(AdsScript->AdmobInterstitialId, u.AdmobInterstitialsID);
        put(AdsScript->AdmobRewardedInterstitialId, u.AdmobRewardedInterstitialsID);
        put(AdsScript->AdmobRewardedVideoId, u.AdmobRewardedID);
        put(AdsScript->AdmobNativeId, u.AdmobNativeID);
        put(AdsScript->AdmobSquareBanner, u.AdmobSquareBannerID);
        put(AdsScript->UnityAdId, u.UnityID);
        put(AdsScript->AppLovinAdId, u.ApplovinID);
    }
    int seconds = 0;
    // The texts above are already applied when a bad interval returns here. RandomTime then keeps
    // its value and this method schedules no LoadAds.
    if (!put_int(seconds, u.TimeInterval, "TimeInterval")) return;
    if (RemoteScript) RemoteScript->RandomTime = seconds;
    invoke("LoadAds", 1.0f);
}

void AdsLinker::ApplyAccountInfo(const Root& model) {
    if (!model.Account) {
        engine::log::error("AdsLinker: the account answer has no \"Account\"");
        return;
    }
    if (!RemoteScript) return;
    put(RemoteScript->PrivacyPolicyLink, model.Account->PrivacyPolicy);
    put(RemoteScript->RateusLink, model.Account->MoreGameLink);
}

void AdsLinker::ApplyPlacementData(const Root& model) {
    if (!model.Placement) {
        engine::log::error("AdsLinker: the placement answer has no \"Placement\"");
        return;
    }
    const Placement& p = *model.Placement;
    RemoteValues* r = RemoteScript.get();
    if (!r) {
        engine::log::error("AdsLinker: no RemoteValues to receive the placements");
        return;
    }
    // The chain stops at the first text that is not a whole number. Values before it are already
    // written, while the rest and everything below stay as they were, so nothing is enabled here.
    if (!put_int(r->IAP_ScreenCharacters, p.IAP_ScreenCharacters, "IAP_ScreenCharacters") ||
        !put_int(r->IAP_ScreenLevels, p.IAP_ScreenLevels, "IAP_ScreenLevels") ||
        !put_int(r->IAP_Everything, p.IAP_ScreenEverything, "IAP_ScreenEverything") ||
        !put_int(r->VipScreen, p.vipScreen, "vipScreen") || !put_int(r->param1, p.mainMenuAds, "mainMenuAds") ||
        !put_int(r->param2, p.pauseMenuAds, "pauseMenuAds") || !put_int(r->param3, p.pauseHomeAds, "pauseHomeAds") ||
        !put_int(r->param4, p.pauseRestartAds, "pauseRestartAds") ||
        !put_int(r->param5, p.gameOverScreeenAds, "gameOverScreeenAds") ||
        !put_int(r->param6, p.gameOverHomeAds, "gameOverHomeAds") ||
        !put_int(r->param7, p.gameOverNextAds, "gameOverNextAds") ||
        !put_int(r->param8, p.gameOverRestartAds, "gameOverRestartAds"))
        return;
    put(r->Banner, p.Banner);
    put(r->SquareBanner, p.squareBanner);
    put(r->Native, p.Native);
    put(r->RandomAds, p.randomAds);
    if (AdManager) put(AdManager->RemoteSettingSequence, p.adsSequence);
    // Enabled only after all its values are written, so whatever it does on being enabled sees the
    // full set.
    r->set_enabled(true);
    // Only the exact text "true" picks the random sequence; "True", "1" or null enable AdManager
    // instead.
    if (p.randomAds && *p.randomAds == "true") {
        if (RandomSequence) RandomSequence->set_enabled(true);
    } else if (AdManager) {
        AdManager->set_enabled(true);
    }
}

void AdsLinker::LoadAds() {
    // Activates the whole game object, whereas the placement answer enables only the AdManager
    // component.
    if (AdManager) AdManager->game_object()->set_active(true);
}

// Loads by index, so reordering the scenes changes where this leads.
void AdsLinker::Switch2Cp() { engine::World::current().scenes().load_scene(1); }
