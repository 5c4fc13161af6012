#pragma once
// CrossPromoLinker: asks the publisher's server for its more-games list, shows the
// server cross-promotion once the list is there, reports impressions and clicks with
// the player's country and device, and starts the device location lookup.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "server/AppList.h"

class LocationScript;

class CrossPromoLinker : public engine::Behaviour {
public:
    static engine::Ref<CrossPromoLinker> Instance;
    engine::Ref<engine::GameObject> Cp;
    std::string BundleId;
    std::string ApiKey;  // from PublisherConfig when the scene leaves it empty
    engine::Ref<LocationScript> LocRef;
    std::string CpCountry;
    /// The more-games answer's list, kept here: the shared model is replaced by every
    /// later answer (statistics, the ad configuration), which carries no list.
    std::optional<std::vector<::AppList>> MoreGames;

    void awake() override;
    void start() override;
    void on_destroy() override;

    void RequestAdsData();
    void PostCpAnalyticsImpression(const std::string& name);
    void PostCpAnalyticsClick(const std::string& name);
    void GetSystemInfo();
    void Switch2Ads();

    engine::Coroutine GetLocation();

private:
    void post_stats(const std::string& name, bool click);
    void run(std::string url, bool more_games = false);
};
