#pragma once
// UserApp: the ad configuration section of the publisher's answer. Every key is kept as
// read (a missing key stays empty), whether or not the game acts on it.

#include <optional>
#include <string>

#include "server/JsonFields.h"

#define OVERRUN_USERAPP_KEYS(X)                                                                          \
    X(GameBundleId) X(Base64Key) X(Secret) X(AnalyticID) X(TimeInterval) X(AdmobEnable) X(AdmobBannerID)  \
    X(AdmobInterstitialsID) X(AdmobNativeID) X(AdmobRewardedID) X(AdmobRewardedInterstitialsID)          \
    X(AdmobAppOpenID) X(AdmobAppID) X(AdmobSquareBannerID) X(CBAppId) X(CBAppSignature) X(UnityEnable)   \
    X(UnityID) X(VungleAPlKey) X(VungleRewardedPlacementId) X(VungleBannerPlacementId)                   \
    X(VungleInterstitialsPlacementId) X(AplovinEnable) X(ApplovinID) X(AdColonyAPPId) X(RewardedZoneId)  \
    X(InterstitialsZoneId) X(FbAppId) X(FbBannerId) X(FbRewardedId) X(FbInterstitialsId) X(InMobiAppId)  \
    X(InMobiPlacementId) X(IronSourceAppKey) X(IronSourceBannerId) X(IronSourceRewardedId)               \
    X(IronSourceInterstitialsId) X(IronSourceOfferwallId)

class UserApp {
public:
#define X(k) std::optional<std::string> k;
    OVERRUN_USERAPP_KEYS(X)
#undef X

    /// False (with `error` set) when a key holds a wrong type.
    bool read(const JsonFields::Json& object, std::string* error);
};
