/*
 * Counts calls from menus and missions against thresholds and forwards the due ones to the ad
 * sequencer, or shows a promotion panel. Placements and promotions share the same counting scheme,
 * each with its own threshold and counter, while banners, the loading ad and the rewarded video
 * are passed on without counting. Calls to the sequencer go through AdManager, which may be empty,
 * so each path checks it first. The analytics methods keep no state here: they shape names and
 * amounts and hand them to the service that start() initialises.
 */
#include "ads/RemoteValues.h"

#include <charconv>

#include "ads/AdsLoader.h"
#include "engine/core/log.h"
#include "engine/platform/system.h"
#include "sdk/analytics/analytics.h"

namespace an = sdk::analytics;

// Filled by the first object to awake. Later copies neither replace it nor destroy themselves.
engine::Ref<RemoteValues> RemoteValues::Instance;

namespace {
// A float in the general number format: 12.5 -> "12.5", 3 -> "3".
std::string general(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the string is built from the range it filled. Its
    // output is the shortest text that reads back as the same float and does not depend on the
    // locale.
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
}  // namespace

// Counters start at 1, not 0, because they are compared with the threshold before being raised.
// From 0, the first ad or panel would come one call late.
RemoteValues::RemoteValues()
    : currentLevel(1),
      currentCharacter(1),
      currentEverything(1),
      currentVip(1),
      mainMenu(1),
      pause(1),
      pauseHome(1),
      pauseRestart(1),
      gameOver(1),
      gameOverHome(1),
      gameOverNext(1),
      gameOverRestart(1) {}

// The strings given to expose are the names scenes bind to, so renaming one here breaks its
// bindings. Only operations without arguments are listed; those that take values are called from
// code.
void RemoteValues::awake() {
    if (!Instance) Instance = this;

    // Operations the scenes bind to buttons and events by name.
    expose("mainMenuAds", [this] { mainMenuAds(); });
    expose("pauseMenuAds", [this] { pauseMenuAds(); });
    expose("pauseHomeAds", [this] { pauseHomeAds(); });
    expose("pauseRestartAds", [this] { pauseRestartAds(); });
    expose("gameOverScreenAds", [this] { gameOverScreenAds(); });
    expose("gameOverHomeAds", [this] { gameOverHomeAds(); });
    expose("gameOverNextAds", [this] { gameOverNextAds(); });
    expose("gameOverRestartAds", [this] { gameOverRestartAds(); });
    expose("CharactersPromoDisplay", [this] { CharactersPromoDisplay(); });
    expose("LevelsPromoDisplay", [this] { LevelsPromoDisplay(); });
    expose("EverythingPromoDisplay", [this] { EverythingPromoDisplay(); });
    expose("VipPromoDisplay", [this] { VipPromoDisplay(); });
    expose("ShowBannerBottom", [this] { ShowBannerBottom(); });
    expose("ShowBannerBottomLeft", [this] { ShowBannerBottomLeft(); });
    expose("ShowBannerBottomRight", [this] { ShowBannerBottomRight(); });
    expose("ShowBannerCenter", [this] { ShowBannerCenter(); });
    expose("ShowBannerTop", [this] { ShowBannerTop(); });
    expose("ShowBannerTopLeft", [this] { ShowBannerTopLeft(); });
    expose("ShowBannerTopRight", [this] { ShowBannerTopRight(); });
    expose("HideBanner", [this] { HideBanner(); });
    expose("ShowLoadingAd", [this] { ShowLoadingAd(); });
    expose("HideLoadingAd", [this] { HideLoadingAd(); });
    expose("ShowRewardedVideo", [this] { ShowRewardedVideo(); });
    expose("PrivacyPolicy", [this] { PrivacyPolicy(); });
    expose("RateUS", [this] { RateUS(); });
    expose("LogGarageEvent", [this] { LogGarageEvent(); });
    expose("LogGamePause", [this] { LogGamePause(); });
    expose("LogPauseRestart", [this] { LogPauseRestart(); });
    expose("LogPauseHome", [this] { LogPauseHome(); });
    expose("LogGameOverHome", [this] { LogGameOverHome(); });
    expose("LogGameOverRestart", [this] { LogGameOverRestart(); });
    expose("LogGameOverNext", [this] { LogGameOverNext(); });
    expose("LogShopOpen", [this] { LogShopOpen(); });
    expose("LogShopClose", [this] { LogShopClose(); });
}

void RemoteValues::start() { StartAnalytics(); }

void RemoteValues::StartAnalytics() { an::Analytics::initialize(); }

// ---- placements

void RemoteValues::placement(int threshold, int& counter, void (AdsLoader::*op)(), const char* name) {
    // A flag still null counts as off, so placements work before the server answers. Returning
    // here also freezes the counter, so calls made under timed ads do not bring a placement closer
    // to its turn.
    if (flag_on(RandomAds)) return;  // timer-driven ads own the screen
    if (threshold == 0) return;
    // With a threshold of 3, the first two calls raise the counter to 2 and then 3, and the third
    // matches and goes to the sequencer. With a threshold of 1, every call matches.
    if (counter == threshold) {
        // Reset before the sequencer is looked up, so a turn is used up even when there is none
        // and only the warning results.
        counter = 1;
        if (AdsLoader* loader = AdManager.get())
            (loader->*op)();
        else
            engine::log::warning(engine::str("RemoteValues: no ad sequencer for ", name));
        return;
    }
    ++counter;
}

// Each wrapper binds one server threshold to one counter and one sequencer operation, so
// placements advance independently. The name serves only the warning.
void RemoteValues::mainMenuAds() { placement(param1, mainMenu, &AdsLoader::MainMenu_Ads, "mainMenuAds"); }
void RemoteValues::pauseMenuAds() { placement(param2, pause, &AdsLoader::PauseMenuAds, "pauseMenuAds"); }
void RemoteValues::pauseHomeAds() { placement(param3, pauseHome, &AdsLoader::Pause_HomeAds, "pauseHomeAds"); }
void RemoteValues::pauseRestartAds() {
    placement(param4, pauseRestart, &AdsLoader::Pause_RestartAds, "pauseRestartAds");
}
// Goes to the sequencer's start screen operation; the home, next and restart buttons have
// placements of their own.
void RemoteValues::gameOverScreenAds() {
    placement(param5, gameOver, &AdsLoader::GameOver_StartScreenAds, "gameOverScreenAds");
}
void RemoteValues::gameOverHomeAds() {
    placement(param6, gameOverHome, &AdsLoader::GameOver_HomeAds, "gameOverHomeAds");
}
void RemoteValues::gameOverNextAds() {
    placement(param7, gameOverNext, &AdsLoader::GameOver_NextAds, "gameOverNextAds");
}
void RemoteValues::gameOverRestartAds() {
    placement(param8, gameOverRestart, &AdsLoader::GameOver_RestartAds, "gameOverRestartAds");
}

// ---- promotion panels

void RemoteValues::promotion(int threshold, int& counter, const engine::Ref<engine::GameObject>& panel) {
    // Unlike a placement, a threshold of 0 acts: it closes a panel that may already be open. The
    // counter stays where it was.
    if (threshold == 0) {
        if (panel) panel->set_active(false);
        return;
    }
    // Same counting as the placements: with a threshold of 2, the first call only counts and the
    // second opens the panel. Calls that only count leave the panel as they find it. The counter
    // restarts even if no panel is assigned.
    if (counter == threshold) {
        if (panel) panel->set_active(true);
        counter = 1;
        return;
    }
    ++counter;
}

void RemoteValues::CharactersPromoDisplay() { promotion(IAP_ScreenCharacters, currentCharacter, CharactersPromo); }
void RemoteValues::LevelsPromoDisplay() { promotion(IAP_ScreenLevels, currentLevel, LevelsPromo); }
void RemoteValues::EverythingPromoDisplay() { promotion(IAP_Everything, currentEverything, EverythingPromo); }
void RemoteValues::VipPromoDisplay() { promotion(VipScreen, currentVip, VipScreenPromo); }

// ---- banners, loading ad, rewarded video, links

void RemoteValues::banner(void (AdsLoader::*op)()) {
    // A null flag counts as off here too, so no banner is requested before the server answers. A
    // missing sequencer is passed over without a warning.
    if (!flag_on(Banner)) return;
    if (AdsLoader* loader = AdManager.get()) (loader->*op)();
}

void RemoteValues::ShowBannerBottom() { banner(&AdsLoader::ShowBanner_Bottom); }
void RemoteValues::ShowBannerBottomLeft() { banner(&AdsLoader::ShowBanner_BottomLeft); }
void RemoteValues::ShowBannerBottomRight() { banner(&AdsLoader::ShowBanner_BottomRight); }
void RemoteValues::ShowBannerCenter() { banner(&AdsLoader::ShowBanner_Center); }
void RemoteValues::ShowBannerTop() { banner(&AdsLoader::ShowBanner_Top); }
void RemoteValues::ShowBannerTopLeft() { banner(&AdsLoader::ShowBanner_TopLeft); }
void RemoteValues::ShowBannerTopRight() { banner(&AdsLoader::ShowBanner_TopRight); }

// Does not look at the Banner flag, so a banner already on screen can still be taken down after
// the flag changes.
void RemoteValues::HideBanner() {
    if (AdsLoader* loader = AdManager.get()) loader->HideBanner();
}

void RemoteValues::ShowLoadingAd() {
    AdsLoader* loader = AdManager.get();
    // Exactly one of the two flags must be "true" and the other "false", in lower case; flag_on's
    // "True" does not match here. If both are on, both are off or either is still null, the last
    // branch only logs and nothing is shown.
    if (SquareBanner == "true" && Native == "false") {
        engine::log::info("square banner case");
        if (loader) loader->ShowSquareBanner();
    } else if (Native == "true" && SquareBanner == "false") {
        engine::log::info("native case");
        if (loader) loader->ShowNative();
    } else {
        engine::log::info("OH Son! you are in problem here");
    }
}

// Hides both kinds because nothing records which one ShowLoadingAd chose, and the flags may have
// changed since.
void RemoteValues::HideLoadingAd() {
    if (AdsLoader* loader = AdManager.get()) {
        loader->HideSquareBanner();
        loader->HideNative();
    }
}

// Skips the counting and the RandomAds check, since a rewarded video is asked for directly.
void RemoteValues::ShowRewardedVideo() {
    if (AdsLoader* loader = AdManager.get()) loader->FreeCash();
}

// value_or covers a link the server has not sent, as reading an empty optional would be undefined.
void RemoteValues::PrivacyPolicy() { engine::Application::open_url(PrivacyPolicyLink.value_or("")); }
void RemoteValues::RateUS() { engine::Application::open_url(RateusLink.value_or("")); }

// ---- analytics

void RemoteValues::LogCustomEvent(const std::string& eventName) { an::Analytics::custom_event(eventName); }

// Name and number are joined without a separator: "Level" and 3 become "Level3". The complete and
// failed events build the name the same way, so all three reports of a level carry one name;
// change them together.
void RemoteValues::LogLevelStart(const std::string& levelname, int levelNumber) {
    an::Analytics::progression_event(an::ProgressionStatus::Start, levelname + std::to_string(levelNumber));
}

void RemoteValues::LogLevelCompleteSuccessful(const std::string& levelname, int levelNumber, float levelScore) {
    // The cast drops the fraction instead of rounding: a score of 87.9 is reported as 87.
    an::Analytics::progression_event(an::ProgressionStatus::Complete, levelname + std::to_string(levelNumber),
                                     static_cast<int>(levelScore));
}

void RemoteValues::LogLevelCompleteFailed(const std::string& levelname, int levelNumber, float levelScore) {
    an::Analytics::progression_event(an::ProgressionStatus::Fail, levelname + std::to_string(levelNumber),
                                     static_cast<int>(levelScore));
}

void RemoteValues::LogTaskStart(const std::string& taskName) {
    an::Analytics::progression_event(an::ProgressionStatus::Start, taskName);
}

// Task scores travel as text through general(), so 12.5 keeps its fraction, where a level score
// would lose it.
void RemoteValues::LogTaskSuccessful(const std::string& taskName, float taskScore) {
    an::Analytics::progression_event(an::ProgressionStatus::Complete, taskName, general(taskScore));
}

void RemoteValues::LogTaskFailed(const std::string& taskName, float taskScore) {
    an::Analytics::progression_event(an::ProgressionStatus::Fail, taskName, general(taskScore));
}

void RemoteValues::LogGarageEvent() { an::Analytics::progression_event(an::ProgressionStatus::Start, "OpenGarage"); }

// The direction is carried by isAdd alone, as Source or Sink; the amount is passed on with
// whatever sign the caller gave it.
void RemoteValues::LogResourceEvent(bool isAdd, float Ammount, const std::string& ItemType) {
    an::Analytics::resource_event(isAdd ? an::ResourceFlowType::Source : an::ResourceFlowType::Sink, "Coins", Ammount,
                                  ItemType, "");
}

void RemoteValues::LogRewardEvent(float rewardAmount, const std::string& rewardType) {
    an::Analytics::resource_event(an::ResourceFlowType::Sink, "VirtualCurrency", rewardAmount, rewardType, "");
}

// Shares the business event with LogIAPPurchaseEvent; the currency and item type tell the two
// apart. The price goes out unconverted.
void RemoteValues::LogShopPurchaseEvent(int price, const std::string& itemID, const std::string& itemName) {
    an::Analytics::business_event("Virtual Currency", price, "Shop Purchase", itemID, itemName);
}

void RemoteValues::LogIAPPurchaseEvent(int price, const std::string& itemID, const std::string& itemName) {
    an::Analytics::business_event("USD", price, "IAP Purchase", itemID, itemName);
}

// These fixed strings are the names the service receives, so editing one starts a separate event
// there. Opening and closing the shop are sent as EnterShop and ExitShop.
void RemoteValues::LogGamePause() { LogCustomEvent("GamePaused"); }
void RemoteValues::LogPauseRestart() { LogCustomEvent("PauseRestart"); }
void RemoteValues::LogPauseHome() { LogCustomEvent("PauseHome"); }
void RemoteValues::LogGameOverHome() { LogCustomEvent("GameOverHome"); }
void RemoteValues::LogGameOverRestart() { LogCustomEvent("GameOverRestart"); }
void RemoteValues::LogGameOverNext() { LogCustomEvent("GameOverNext"); }
void RemoteValues::LogShopOpen() { LogCustomEvent("EnterShop"); }
void RemoteValues::LogShopClose() { LogCustomEvent("ExitShop"); }
