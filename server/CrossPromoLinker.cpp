/*
 * Talks to the publisher's server for the more-games list and the promotion statistics, and feeds
 * the device position to the component that resolves the country. Start-up logs device facts,
 * begins the location lookup and then requests the list. The list request and the statistics share
 * one helper, which shows the promotion object when an answer is handed to it. The location lookup
 * runs as its own coroutine, so the list does not wait for it.
 */
#include "server/CrossPromoLinker.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/platform/system.h"
#include "sdk/geo/location_service.h"
#include "server/LocationScript.h"
#include "server/PublisherConfig.h"
#include "server/PublisherRequest.h"
#include "server/Root.h"
#include "server/UrlText.h"

engine::Ref<CrossPromoLinker> CrossPromoLinker::Instance;

void CrossPromoLinker::awake() {
    // The first component to wake keeps the static slot; a later one leaves it alone, and
    // on_destroy clears it only for its holder.
    if (!Instance) Instance = this;
    if (ApiKey.empty()) ApiKey = PublisherConfig::api_key();
}

void CrossPromoLinker::on_destroy() {
    if (Instance == this) Instance.reset();
}

void CrossPromoLinker::start() {
    GetSystemInfo();
    // Set before the request, because the address is built from BundleId.
    BundleId = engine::Application::package_id();
    RequestAdsData();
}

void CrossPromoLinker::run(std::string url, bool more_games) {
    // The answer can arrive after this component is gone, so the callback holds a Ref and tests it
    // before touching a member.
    engine::Ref<CrossPromoLinker> self(this);
    start_coroutine(PublisherRequest::Run(std::move(url), [self, more_games](Root& model) {
        if (!self) return;
        // Only the list request may replace MoreGames; a statistics answer goes through the same
        // callback with more_games false.
        if (more_games && model.AppList) self->MoreGames = *model.AppList;
        if (self->Cp) self->Cp->set_active(true);
    }));
}

void CrossPromoLinker::RequestAdsData() {
    run(PublisherConfig::base_url() + "/api/MoreGameLink/get?BundleId=" + UrlText::Value(BundleId) +
        "&key=" + UrlText::Value(ApiKey), true);
}

void CrossPromoLinker::post_stats(const std::string& name, bool click) {
    engine::log::info("Country name : " + CpCountry);
    std::string url = PublisherConfig::base_url() + "/api/VideoStats/get?bundleId=" + UrlText::Value(BundleId) +
                      (click ? "&Impression=0&Click=1&key=" : "&Impression=1&Click=0&key=") +
                      UrlText::Value(ApiKey) + "&gameName=" + UrlText::Value(name) +
                      "&countryName=" + UrlText::Value(CpCountry) + UrlText::Fixed("& deviceId =") +
                      UrlText::Value(engine::Device::name()) + UrlText::Fixed("& deviceModel =") +
                      UrlText::Value(engine::Device::model());
    run(std::move(url));
}

void CrossPromoLinker::PostCpAnalyticsImpression(const std::string& name) { post_stats(name, false); }
void CrossPromoLinker::PostCpAnalyticsClick(const std::string& name) { post_stats(name, true); }

void CrossPromoLinker::GetSystemInfo() {
    float level = engine::Device::battery_level();
    engine::log::info(std::to_string(level));
    engine::log::info(engine::battery_status_name(engine::Device::battery_status()));
    engine::log::info(engine::Device::model());
    engine::log::info(engine::Device::name());
    engine::log::info(engine::Device::operating_system());
    start_coroutine(GetLocation());
}

engine::Coroutine CrossPromoLinker::GetLocation() {
    using sdk::geo::LocationService;
    using sdk::geo::LocationStatus;
    LocationService::start();
    engine::log::info("Location Started");
    // Twenty waits of one real second each, so the lookup gives up after about 20 seconds.
    int maxWait = 20;
    while (LocationService::status() == LocationStatus::Initializing && maxWait > 0) {
        engine::log::info("Location waiting status");
        co_await engine::real_seconds(1.0f);
        --maxWait;
    }
    // Read again because the loop can end by a status change or by the count; a change during the
    // last second still counts.
    LocationStatus st = LocationService::status();
    if (st == LocationStatus::Initializing) {
        engine::log::info("Timed out");
        LocationService::stop();  // nobody is waiting for it any more
        co_return;
    }
    if (st == LocationStatus::Failed) {
        engine::log::info("Unable to determine device location");
        co_return;
    }
    auto d = LocationService::last_data();
    engine::log::info(engine::str("Location: ", d.latitude, " ", d.longitude, " ", d.altitude, " ",
                                  d.horizontal_accuracy, " ", d.timestamp));
    if (LocRef) {
        // Both coordinates are stored before the component is enabled, so it does not begin with
        // old ones.
        LocRef->_inputLongitude = LocationScript::FormatCoordinate(d.longitude);
        LocRef->_inputLatitude = LocationScript::FormatCoordinate(d.latitude);
        LocRef->set_enabled(true);
    } else {
        engine::log::warning("CrossPromoLinker: no LocRef to resolve the country");
    }
    LocationService::stop();
}

void CrossPromoLinker::Switch2Ads() { engine::World::current().scenes().load_scene(0); }
