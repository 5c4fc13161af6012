#pragma once
// DataDebugger: an inspection aid that mirrors the latest server answer in plain text
// fields, so the values can be looked at in a running game.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "server/UserApp.h"
#include "server/Placement.h"

class DataDebugger : public engine::Behaviour {
public:
    std::string AdmobEnabled, apLovinEnabled, UnityEnabled, GameBundle, Base64Key, Secret, AnalyticID,
        TimeInterval, AdmobBannerID, AdmobInterstitialsID, AdmonNativeID, AdmobRewardedInterstitialsID,
        AdmonAppOpenID, AdmonAppID;
    // The remaining ad-configuration keys under their own names.
    std::string AdmobRewardedID, AdmobSquareBannerID, CBAppId, CBAppSignature, UnityID, VungleAPlKey,
        VungleRewardedPlacementId, VungleBannerPlacementId, VungleInterstitialsPlacementId, ApplovinID,
        AdColonyAPPId, RewardedZoneId, InterstitialsZoneId, FbAppId, FbBannerId, FbRewardedId,
        FbInterstitialsId, InMobiAppId, InMobiPlacementId, IronSourceAppKey, IronSourceBannerId,
        IronSourceRewardedId, IronSourceInterstitialsId, IronSourceOfferwallId;
    std::string CrossPromotionLink, MoreGameLink, PrivacyPolicy;
    std::string adsStatus, adsFailOver, mainMenuAds, pauseMenuAds, pauseHomeAds, pauseRestartAds,
        gameOverScreeenAds, gameOverHomeAds, gameOverNextAds, gameOverRestartAds, vipScreen,
        IAP_ScreenCharacters, IAP_ScreenLevels, IAP_ScreenEverything;
    std::vector<std::string> AppList;  // the games' titles

    void start() override;
    void UpdateAdsValues();
    void UpdatePlcementValues();
    void UpdateAccountInfoValues();
    void UpdateCrossPromoValues();
};
