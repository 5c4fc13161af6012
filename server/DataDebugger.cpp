/*
 * Copies the answer held in Root::Instance into plain strings. start() takes the ad settings and
 * the placements; the account and cross-promotion copies run only when their own methods are
 * called. Each copy is a snapshot, so an answer that replaces Root::Instance later does not show
 * until the matching method runs again. A value the answer lacks is copied as "", which makes it
 * look the same as an empty one.
 */
#include "server/DataDebugger.h"

#include "server/Root.h"

void DataDebugger::start() {
    UpdateAdsValues();
    UpdatePlcementValues();
}

void DataDebugger::UpdateAdsValues() {
    // Both the instance and its section can be absent; the early return then leaves the strings
    // from the previous copy in place.
    if (!Root::Instance || !Root::Instance->UserApp) return;
    const UserApp& u = *Root::Instance->UserApp;
    auto v = [](const std::optional<std::string>& s) { return s.value_or(""); };
    AdmobEnabled = v(u.AdmobEnable);
    apLovinEnabled = v(u.AplovinEnable);
    UnityEnabled = v(u.UnityEnable);
    GameBundle = v(u.GameBundleId);
    AdmonNativeID = v(u.AdmobNativeID);
    AdmonAppOpenID = v(u.AdmobAppOpenID);
    AdmonAppID = v(u.AdmobAppID);
// Works only for keys spelled alike here and in UserApp; the ones that differ are assigned by hand
// above.
#define SAME(k) k = v(u.k);
    SAME(Base64Key) SAME(Secret) SAME(AnalyticID) SAME(TimeInterval) SAME(AdmobBannerID) SAME(AdmobInterstitialsID)
    SAME(AdmobRewardedInterstitialsID) SAME(AdmobRewardedID) SAME(AdmobSquareBannerID) SAME(CBAppId)
    SAME(CBAppSignature) SAME(UnityID) SAME(VungleAPlKey) SAME(VungleRewardedPlacementId) SAME(VungleBannerPlacementId)
    SAME(VungleInterstitialsPlacementId) SAME(ApplovinID) SAME(AdColonyAPPId) SAME(RewardedZoneId)
    SAME(InterstitialsZoneId) SAME(FbAppId) SAME(FbBannerId) SAME(FbRewardedId) SAME(FbInterstitialsId)
    SAME(InMobiAppId) SAME(InMobiPlacementId) SAME(IronSourceAppKey) SAME(IronSourceBannerId)
    SAME(IronSourceRewardedId) SAME(IronSourceInterstitialsId) SAME(IronSourceOfferwallId)
#undef SAME
}

void DataDebugger::UpdatePlcementValues() {
    if (!Root::Instance || !Root::Instance->Placement) return;
    const Placement& p = *Root::Instance->Placement;
    auto v = [](const std::optional<std::string>& s) { return s.value_or(""); };
#define SAME(k) k = v(p.k);
    SAME(adsStatus) SAME(adsFailOver) SAME(mainMenuAds) SAME(pauseMenuAds) SAME(pauseHomeAds) SAME(pauseRestartAds)
    SAME(gameOverScreeenAds) SAME(gameOverHomeAds) SAME(gameOverNextAds) SAME(gameOverRestartAds) SAME(vipScreen)
    SAME(IAP_ScreenCharacters) SAME(IAP_ScreenLevels) SAME(IAP_ScreenEverything)
#undef SAME
}

void DataDebugger::UpdateAccountInfoValues() {
    if (!Root::Instance || !Root::Instance->Account) return;
    const Account& a = *Root::Instance->Account;
    CrossPromotionLink = a.CrossPromotionLink.value_or("");
    MoreGameLink = a.MoreGameLink.value_or("");
    PrivacyPolicy = a.PrivacyPolicy.value_or("");
}

void DataDebugger::UpdateCrossPromoValues() {
    // Cleared before the guard, so an answer without a list leaves no old titles behind, unlike
    // the string copies, which keep theirs.
    AppList.clear();
    if (!Root::Instance || !Root::Instance->AppList) return;
    // An app without a title still adds "", so positions here match those in Root's list.
    for (const auto& app : *Root::Instance->AppList) AppList.push_back(app.AppTitle.value_or(""));
}
