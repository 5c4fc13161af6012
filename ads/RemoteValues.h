#pragma once
// RemoteValues: the one door through which menus and missions ask for ads and report
// analytics. It holds the server's placement settings, counts the calls of each placement
// and passes every Nth one to the sequencer; analytics go straight to the service.
//
// Callers reach it through `Instance` and skip the call when the slot is empty (and, for
// everything but the level start, when "Player_IAP_RemoveAds" is set).

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class AdsLoader;

class RemoteValues : public engine::Behaviour {
public:
    RemoteValues();

    engine::Ref<AdsLoader> AdManager;
    // Server flags: null until the server answers, and null matches no word.
    std::optional<std::string> SquareBanner;
    std::optional<std::string> Banner;
    std::optional<std::string> Native;
    std::optional<std::string> RandomAds;
    int RandomTime = 0;  // seconds between timer-driven ads
    static engine::Ref<RemoteValues> Instance;

    engine::Ref<engine::GameObject> CharactersPromo;
    engine::Ref<engine::GameObject> LevelsPromo;
    engine::Ref<engine::GameObject> EverythingPromo;
    engine::Ref<engine::GameObject> VipScreenPromo;

    // Promotion thresholds: show the panel on every Nth call, 0 never.
    int IAP_ScreenCharacters = 0;
    int IAP_ScreenLevels = 0;
    int IAP_Everything = 0;
    int VipScreen = 0;
    // Placement thresholds: every Nth call goes to the sequencer, 0 never.
    int param1 = 0, param2 = 0, param3 = 0, param4 = 0, param5 = 0, param6 = 0, param7 = 0, param8 = 0;

    int currentLevel, currentCharacter, currentEverything, currentVip;
    int mainMenu, pause, pauseHome, pauseRestart, gameOver, gameOverHome, gameOverNext, gameOverRestart;

    std::optional<std::string> RateusLink;
    std::optional<std::string> PrivacyPolicyLink;

    void awake() override;
    void start() override;
    /// Starts the analytics service (once). The facade does it when it first runs; the
    /// server client also does it when no placement answer could be applied, so that the
    /// events of a session without one still reach the service.
    void StartAnalytics();

    // ---- placements
    void mainMenuAds();
    void pauseMenuAds();
    void pauseHomeAds();
    void pauseRestartAds();
    void gameOverScreenAds();
    void gameOverHomeAds();
    void gameOverNextAds();
    void gameOverRestartAds();

    // ---- promotion panels
    void CharactersPromoDisplay();
    void LevelsPromoDisplay();
    void EverythingPromoDisplay();
    void VipPromoDisplay();

    // ---- banners, loading ad, rewarded video, links
    void ShowBannerBottom();
    void ShowBannerBottomLeft();
    void ShowBannerBottomRight();
    void ShowBannerCenter();
    void ShowBannerTop();
    void ShowBannerTopLeft();
    void ShowBannerTopRight();
    void HideBanner();
    void ShowLoadingAd();
    void HideLoadingAd();
    void ShowRewardedVideo();
    void PrivacyPolicy();
    void RateUS();

    // ---- analytics
    void LogCustomEvent(const std::string& eventName);
    void LogLevelStart(const std::string& levelname, int levelNumber);
    void LogLevelCompleteSuccessful(const std::string& levelname, int levelNumber, float levelScore);
    void LogLevelCompleteFailed(const std::string& levelname, int levelNumber, float levelScore);
    void LogTaskStart(const std::string& taskName);
    void LogTaskSuccessful(const std::string& taskName, float taskScore);
    void LogTaskFailed(const std::string& taskName, float taskScore);
    void LogGarageEvent();
    void LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType);
    void LogRewardEvent(float rewardAmount, const std::string& rewardType);
    void LogShopPurchaseEvent(int price, const std::string& itemID, const std::string& itemName);
    void LogIAPPurchaseEvent(int price, const std::string& itemID, const std::string& itemName);
    void LogGamePause();
    void LogPauseRestart();
    void LogPauseHome();
    void LogGameOverHome();
    void LogGameOverRestart();
    void LogGameOverNext();
    void LogShopOpen();
    void LogShopClose();

private:
    void placement(int threshold, int& counter, void (AdsLoader::*op)(), const char* name);
    void promotion(int threshold, int& counter, const engine::Ref<engine::GameObject>& panel);
    bool flag_on(const std::optional<std::string>& flag) const { return flag == "True" || flag == "true"; }
    void banner(void (AdsLoader::*op)());
};
