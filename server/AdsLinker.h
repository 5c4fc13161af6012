#pragma once
// AdsLinker: at start-up asks the publisher's server for the ad configuration, the
// account links and the placement settings, hands each value to the component that
// uses it and then switches the ad machinery on (or the timer-driven ads instead).

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

class AdIds;
class AdsLoader;
class RemoteValues;
class RandomAds;
class Root;

class AdsLinker : public engine::Behaviour {
public:
    engine::Ref<AdIds> AdsScript;
    engine::Ref<AdsLoader> AdManager;
    engine::Ref<RemoteValues> RemoteScript;
    engine::Ref<RandomAds> RandomSequence;
    std::string BundleId;
    std::string ApiKey;  // from PublisherConfig when the scene leaves it empty; never logged

    void awake() override;
    void start() override;

    void RequestAdsData();
    void RequestAccountInfo();
    void RequestPlacementData();
    void LoadAds();
    void Switch2Cp();

    // The application steps, one per answer; each stops at the first value that does not
    // parse, keeping what it stored before.
    void ApplyAdsData(const Root& model);
    void ApplyAccountInfo(const Root& model);
    void ApplyPlacementData(const Root& model);
};
