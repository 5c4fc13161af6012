#pragma once
// AdIds: the ad unit identifiers of both networks, filled from the server's ad
// configuration; the adapters read them when they start and whenever they load.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

class AdIds : public engine::Behaviour {
public:
    std::string AdmobAppId;
    std::string AdmobBannerId;
    std::string AdmobInterstitialId;
    std::string AdmobRewardedInterstitialId;
    std::string AdmobRewardedVideoId;
    std::string AdmobNativeId;
    std::string AdmobSquareBanner;
    std::string UnityAdId;
    std::string AppLovinAdId;

    static engine::Ref<AdIds> _instance;

    void awake() override;
};
