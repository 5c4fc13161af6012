#pragma once
// AdsLoader: the ad sequencer. Each placement owns four network codes from the server's
// sequence string and a rotating counter that picks where in them an attempt starts; up
// to three networks are asked in turn until one shows an ad. It also gates banners, the
// square banner and the native ad behind the Admob switch, and starts rewarded videos.
//
// Network codes: 0 Admob interstitial (rewarded video for video placements), 1 Admob
// rewarded interstitial, 2 Admob rewarded video, 3 video network; anything else shows nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

class AdsLoader : public engine::Behaviour {
public:
    AdsLoader();

    bool DebugPackage = false;
    bool isTestAds = true;
    static engine::Ref<AdsLoader> instance;

    std::string DefaultAdsSequenceTemplete;
    std::optional<std::string> RemoteSettingSequence;  // null until the server answers
    std::vector<int> intSequence;
    std::vector<std::string> splitstr;

    std::optional<std::string> AdmobStatus;
    std::optional<std::string> AppLovinStatus;
    std::optional<std::string> UnityStatus;

    std::vector<int> MainMenuSequence;
    std::vector<int> PauseMenuSequence;
    std::vector<int> PauseRestartSequence;
    std::vector<int> PauseHomeSequence;
    std::vector<int> GameOverHomeSequence;
    std::vector<int> GameOverNextSequence;
    std::vector<int> GameOverRestartSequence;
    std::vector<int> FreeCashSequence;
    std::vector<int> GameOverStartSequence;

    int MainMenu_Ads_Counter = 0;
    int PauseMenuAds_Counter = 0;
    int Pause_RestartAds_Counter = 0;
    int Pause_HomeAds_Counter = 0;
    int GameOver_HomeAds_Counter = 0;
    int GameOver_NextAds_Counter = 0;
    int GameOver_RestartAds_Counter = 0;
    int FreeCash_Counter = 0;
    int GameoverStartScreen_Counter = 0;

    /// Starts the device location service once the sequencer is up; the location layer
    /// sets it (there is none in the engine itself).
    static std::function<void()> start_location_service;

    void awake() override;
    void start() override;

    // ---- placements (called by the facade after its every-Nth-call counting)
    void MainMenu_Ads();
    void PauseMenuAds();
    void Pause_RestartAds();
    void Pause_HomeAds();
    void GameOver_HomeAds();
    void GameOver_NextAds();
    void GameOver_RestartAds();
    void GameOver_StartScreenAds();

    // ---- rewarded videos; the reward is paid by OnRewardedComplete
    void FreeCash();
    void DoubleDailyReward();
    void ShowRwardedVideoAd();

    // ---- core
    void RequestAdSequence(const std::vector<int>& adsequence, std::string_view type);
    void RunIntertitialSequence(const std::vector<int>& adsequence, int counter);
    void RunVideoAdSequence(const std::vector<int>& adsequence, int counter);
    bool RequestInterstitialAd(int adid);
    bool RequestVideoAd(int adid);
    void ParseSequences();
    void Log(std::string_view lg);

    // ---- banners, square banner and native ad (Admob only, phones only)
    void ShowBanner_Top();
    void ShowBanner_TopLeft();
    void ShowBanner_TopRight();
    void ShowBanner_Bottom();
    void ShowBanner_BottomLeft();
    void ShowBanner_BottomRight();
    void ShowBanner_Center();
    void HideBanner();
    void ShowSquareBanner();
    void HideSquareBanner();
    void ShowNative();
    void HideNative();

    // ---- direct network calls for test buttons
    void ShowUnity_VideoAd();
    void ShowUnity_RewardedVideo();
    void ShowAdmob_Onnly();
    void ShowAdmob_Rewarded();
    void ShowApplovinBannerAd();
    void ShowApplovinInterstitialAd();
    void ShowApplovinRewarded();

private:
    /// False when the sequence string is missing or a piece is not a number.
    bool parse_sequences();
    bool admob_on() const { return AdmobStatus == "true"; }
    /// "Purchasing" is 0, Admob is on and the game runs on a phone.
    bool display_allowed() const;
    /// The placement's sequence field and counter, for the eight placement names.
    struct PlacementSlot {
        int* counter;
        const char* log_prefix;
        bool video;
    };
    std::optional<PlacementSlot> placement(std::string_view type);
    void guarded(std::string_view what, const std::function<void()>& f);
};
