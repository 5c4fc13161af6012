/*
 * Decides which ad plays at each point of the game. A server string is parsed into nine groups of
 * four network codes; a placement call passes its group and name to RequestAdSequence, which picks
 * that placement's counter and runner. The runner tries up to three codes, starting from the
 * counter's position, until a network reports success, and the counter then moves on so that the
 * next call starts elsewhere. Banners, the native ad and the direct network calls bypass the
 * sequences and check their own conditions.
 */
#include "ads/AdsLoader.h"

#include <cctype>
#include <charconv>
#include <exception>

#include "ads/AdMobAds.h"
#include "ads/Admob.h"
#include "ads/TestCalling.h"
#include "ads/UnityAds.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/prefs.h"
#include "engine/platform/system.h"
#include "game/common/profile_keys.h"

namespace profile = game::profile;

engine::Ref<AdsLoader> AdsLoader::instance;
// Optional hook: start runs it only after the sequences were parsed, and skips it when it is
// empty.
std::function<void()> AdsLoader::start_location_service;

namespace {
// A missing key reads as 0, meaning no purchase. Any other value turns off the ordinary
// placements, banners and direct calls, but not the "Rewarded" sequence.
bool purchasing() { return profile::get_int(profile::kPurchasing, 0) != 0; }

// A decimal integer with blanks allowed around it, as the server writes the codes.
bool parse_code(std::string_view piece, int& out) {
    // The cast matters: isspace is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!piece.empty() && blank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && blank(piece.back())) piece.remove_suffix(1);
    // from_chars rejects a leading plus sign, so it is removed first: "+3" gives 3.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return false;
    // The whole piece must be consumed: " 12 " gives 12, while "1a" fails because reading stops at
    // the "a". A number too large for int fails through ec.
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), out);
    return ec == std::errc() && end == piece.data() + piece.size();
}

// Joins the pieces for the log: "0" and "1" become "[0, 1]", and an empty list becomes "[]".
std::string text_of(const std::vector<std::string>& pieces) {
    std::string s = "[";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) s += ", ";
        s += pieces[i];
    }
    return s + "]";
}
}  // namespace

// The default text holds 36 codes, four for each of the nine groups. The groups themselves start
// as four zeros, so until a string has been parsed every position asks for code 0.
AdsLoader::AdsLoader()
    : DefaultAdsSequenceTemplete("0,1,2,3,1,2,0,3,0,1,2,3,2,0,1,3,2,1,0,3,0,1,2,3,2,0,1,3,0,1,2,3,0,2,1,3"),
      MainMenuSequence(4, 0),
      PauseMenuSequence(4, 0),
      PauseRestartSequence(4, 0),
      PauseHomeSequence(4, 0),
      GameOverHomeSequence(4, 0),
      GameOverNextSequence(4, 0),
      GameOverRestartSequence(4, 0),
      FreeCashSequence(4, 0),
      GameOverStartSequence(4, 0) {}

void AdsLoader::awake() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        engine::destroy(game_object());
    }
    // The counters and parsed sequences live in this object, so keeping it across scene changes
    // lets the rotation continue instead of restarting.
    engine::World::current().dont_destroy_on_load(game_object());

    // Buttons and test panels bind these by name.
    expose("MainMenu_Ads", [this] { MainMenu_Ads(); });
    expose("PauseMenuAds", [this] { PauseMenuAds(); });
    expose("Pause_RestartAds", [this] { Pause_RestartAds(); });
    expose("Pause_HomeAds", [this] { Pause_HomeAds(); });
    expose("GameOver_HomeAds", [this] { GameOver_HomeAds(); });
    expose("GameOver_NextAds", [this] { GameOver_NextAds(); });
    expose("GameOver_RestartAds", [this] { GameOver_RestartAds(); });
    expose("GameOver_StartScreenAds", [this] { GameOver_StartScreenAds(); });
    expose("FreeCash", [this] { FreeCash(); });
    expose("DoubleDailyReward", [this] { DoubleDailyReward(); });
    expose("ShowRwardedVideoAd", [this] { ShowRwardedVideoAd(); });
    expose("ShowBanner_Top", [this] { ShowBanner_Top(); });
    expose("ShowBanner_TopLeft", [this] { ShowBanner_TopLeft(); });
    expose("ShowBanner_TopRight", [this] { ShowBanner_TopRight(); });
    expose("ShowBanner_Bottom", [this] { ShowBanner_Bottom(); });
    expose("ShowBanner_BottomLeft", [this] { ShowBanner_BottomLeft(); });
    expose("ShowBanner_BottomRight", [this] { ShowBanner_BottomRight(); });
    expose("ShowBanner_Center", [this] { ShowBanner_Center(); });
    expose("HideBanner", [this] { HideBanner(); });
    expose("ShowSquareBanner", [this] { ShowSquareBanner(); });
    expose("HideSquareBanner", [this] { HideSquareBanner(); });
    expose("ShowNative", [this] { ShowNative(); });
    expose("HideNative", [this] { HideNative(); });
    expose("ShowUnity_VideoAd", [this] { ShowUnity_VideoAd(); });
    expose("ShowUnity_RewardedVideo", [this] { ShowUnity_RewardedVideo(); });
    expose("ShowAdmob_Onnly", [this] { ShowAdmob_Onnly(); });
    expose("ShowAdmob_Rewarded", [this] { ShowAdmob_Rewarded(); });
    expose("ShowApplovinBannerAd", [this] { ShowApplovinBannerAd(); });
    expose("ShowApplovinInterstitialAd", [this] { ShowApplovinInterstitialAd(); });
    expose("ShowApplovinRewarded", [this] { ShowApplovinRewarded(); });
}

void AdsLoader::start() {
    engine::log::info("Ads Loader Activated");
    engine::Application::set_screen_sleep_timeout(engine::kScreenNeverSleep);
    // Without a usable sequence string the start-up ends here, as the network codes
    // stay 0 and nothing further depends on the rest.
    if (!parse_sequences()) return;
    if (start_location_service) start_location_service();
}

// ---- placements

void AdsLoader::guarded(std::string_view what, const std::function<void()>& f) {
    // Keeps an ad failure from reaching the button or game code that called the placement. The
    // second catch covers things thrown that do not derive from std::exception; "what" names the
    // placement in the log.
    try {
        f();
    } catch (const std::exception& e) {
        engine::log::error(engine::str(what, ": ", e.what()));
    } catch (...) {
        engine::log::error(engine::str(what, ": unknown error"));
    }
}

void AdsLoader::MainMenu_Ads() {
    // The text passed here must match a name in placement() exactly. An unknown name is not
    // reported: no sequence runs and no counter moves. The same holds for the other placements
    // below.
    guarded("MainMenu_Ads", [this] { RequestAdSequence(MainMenuSequence, "MainMenu_Ads"); });
}
void AdsLoader::PauseMenuAds() {
    guarded("PauseMenuAds", [this] { RequestAdSequence(PauseMenuSequence, "PauseMenuAds"); });
}
void AdsLoader::Pause_RestartAds() {
    guarded("Pause_RestartAds", [this] { RequestAdSequence(PauseRestartSequence, "Pause_RestartAds"); });
}
void AdsLoader::Pause_HomeAds() {
    guarded("Pause_HomeAds", [this] { RequestAdSequence(PauseHomeSequence, "Pause_HomeAds"); });
}
void AdsLoader::GameOver_HomeAds() {
    guarded("GameOver_HomeAds", [this] { RequestAdSequence(GameOverHomeSequence, "GameOver_HomeAds"); });
}
void AdsLoader::GameOver_NextAds() {
    guarded("GameOver_NextAds", [this] { RequestAdSequence(GameOverNextSequence, "GameOver_NextAds"); });
}
void AdsLoader::GameOver_RestartAds() {
    guarded("GameOver_RestartAds", [this] { RequestAdSequence(GameOverRestartSequence, "GameOver_RestartAds"); });
}
void AdsLoader::GameOver_StartScreenAds() {
    guarded("GameOver_StartScreenAds",
            [this] { RequestAdSequence(GameOverStartSequence, "GameOver_StartScreenAds"); });
}

void AdsLoader::FreeCash() {
    // The flags are written before the ad is requested, so they are already in place when the
    // reward callback arrives.
    guarded("FreeCash", [this] {
        {
            // Both flags or neither: the reward payer reads them together.
            engine::Prefs::Transaction t;
            profile::set_string(profile::kIsFreeCash, "Yes");
            profile::set_int(profile::kFreeCash, 1);
            t.commit();
        }
        RequestAdSequence(FreeCashSequence, "Rewarded");
    });
}

void AdsLoader::DoubleDailyReward() {
    // Both steps run inside guarded, so an exception thrown by the request also skips the flag.
    guarded("DoubleDailyReward", [this] {
        RequestAdSequence(FreeCashSequence, "Rewarded");
        profile::set_int(profile::kDoubleDailyReward, 1);
    });
}

void AdsLoader::ShowRwardedVideoAd() {
    // Uses the same sequence and counter as FreeCash but sets no profile flag, so the two calls
    // advance one shared rotation.
    guarded("ShowRwardedVideoAd", [this] { RequestAdSequence(FreeCashSequence, "Rewarded"); });
}

// ---- core

std::optional<AdsLoader::PlacementSlot> AdsLoader::placement(std::string_view type) {
    // Each slot carries a pointer to the placement's counter, so the caller can advance the member
    // itself. The last value selects the video runner and is true only for the two restart
    // placements. "Rewarded" is absent on purpose of the caller's logic: it yields nullopt here
    // and is handled separately.
    if (type == "MainMenu_Ads") return PlacementSlot{&MainMenu_Ads_Counter, "MainMenu_Ads counter: ", false};
    if (type == "PauseMenuAds") return PlacementSlot{&PauseMenuAds_Counter, "PauseMenuAds counter: ", false};
    if (type == "Pause_RestartAds")
        return PlacementSlot{&Pause_RestartAds_Counter, "Pause_RestartAds counter: ", true};
    if (type == "Pause_HomeAds") return PlacementSlot{&Pause_HomeAds_Counter, "Pause_HomeAds counter: ", false};
    if (type == "GameOver_HomeAds")
        return PlacementSlot{&GameOver_HomeAds_Counter, "GameOver_HomeAds counter: ", false};
    if (type == "GameOver_NextAds")
        return PlacementSlot{&GameOver_NextAds_Counter, "GameOver_NextAds counter: ", false};
    if (type == "GameOver_RestartAds")
        return PlacementSlot{&GameOver_RestartAds_Counter, "GameOver_RestartAds counter: ", true};
    if (type == "GameOver_StartScreenAds")
        return PlacementSlot{&GameoverStartScreen_Counter, "GameOver_StartScreenAds counter: ", false};
    return std::nullopt;
}

void AdsLoader::RequestAdSequence(const std::vector<int>& adsequence, std::string_view type) {
    if (!engine::Application::is_phone()) return;
    // Cycles 0, 1, 2, 3 and back to 0, which keeps the counter inside the four rows of the order
    // tables.
    auto advance = [](int& c) { c = c < 3 ? c + 1 : 0; };
    if (!purchasing()) {
        if (auto slot = placement(type)) {
            // The runner works on a copy, and the member is advanced only after it returns. It
            // advances even when no ad was shown, so the next call starts at another position; if
            // the runner throws, the counter stays.
            const int counter = *slot->counter;
            Log(engine::str(slot->log_prefix, counter));
            if (slot->video)
                RunVideoAdSequence(adsequence, counter);
            else
                RunIntertitialSequence(adsequence, counter);
            advance(*slot->counter);
        }
    }
    // Rewarded videos are what the player asked for, so they play whatever "Purchasing" says.
    if (type == "Rewarded") {
        // This counter is separate from the placement counters, so rewarded requests do not
        // disturb the rotation of the others.
        const int counter = FreeCash_Counter;
        Log(engine::str("Free Cash counter: ", counter));
        RunVideoAdSequence(adsequence, counter);
        advance(FreeCash_Counter);
    }
}

namespace {
// Sequence positions each runner tries for a counter; they differ only for counter 3.
constexpr int kInterstitialOrder[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}};
constexpr int kVideoOrder[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 2, 1}};

// The value -1 matches no network code, so both request methods answer false for it and the runner
// goes on to its next position.
int code_at(const std::vector<int>& seq, int pos) {
    // A short sequence has no network at the missing positions.
    return pos < static_cast<int>(seq.size()) ? seq[static_cast<std::size_t>(pos)] : -1;
}
}  // namespace

void AdsLoader::RunIntertitialSequence(const std::vector<int>& adsequence, int counter) {
    // The counter selects a table row, so anything outside 0 to 3 would read past the table.
    if (counter < 0 || counter > 3) return;
    // With the sequence 0,1,2,3 and counter 3 the positions are 3, 0, 1: Unity first, then the
    // Admob interstitial, then the rewarded interstitial. The loop ends at the first success. Only
    // three of the four positions are tried; counter 0, for instance, leaves out position 3.
    for (int pos : kInterstitialOrder[counter])
        if (RequestInterstitialAd(code_at(adsequence, pos))) return;
    engine::log::info("No Ad");
}

void AdsLoader::RunVideoAdSequence(const std::vector<int>& adsequence, int counter) {
    if (counter < 0 || counter > 3) return;
    // With the sequence 0,1,2,3 and counter 3 this walks backwards through positions 3, 2, 1:
    // Unity rewarded, Admob rewarded video, Admob rewarded interstitial.
    for (int pos : kVideoOrder[counter])
        if (RequestVideoAd(code_at(adsequence, pos))) return;
    engine::log::info("No Ad");
}

bool AdsLoader::RequestInterstitialAd(int adid) {
    AdMobAds* admob = AdMobAds::instance.get();
    // The checks run left to right, so the adapter pointer is tested before it is used. False
    // means "try the next one", whether the network is switched off, absent or has nothing loaded.
    // A miss inside the Admob adapter still has an effect, as it requests a new ad.
    switch (adid) {
        case 0: return admob_on() && admob && admob->ShowInterstitial();
        case 1: return admob_on() && admob && admob->ShowRewardedInterstitialAd();
        case 2: return admob_on() && admob && admob->ShowRewardBasedVideo();
        case 3: return UnityAds::instance && UnityAds::instance->ShowInterstitial();
        default: return false;
    }
}

bool AdsLoader::RequestVideoAd(int adid) {
    AdMobAds* admob = AdMobAds::instance.get();
    // The same codes as for interstitials, mapped to rewarded formats: 0 and 2 both ask for the
    // Admob rewarded video, and 3 asks Unity for its rewarded ad instead of its interstitial.
    switch (adid) {
        case 0: return admob_on() && admob && admob->ShowRewardBasedVideo();
        case 1: return admob_on() && admob && admob->ShowRewardedInterstitialAd();
        case 2: return admob_on() && admob && admob->ShowRewardBasedVideo();
        case 3: return UnityAds::instance && UnityAds::instance->ShowRewarded();
        default: return false;
    }
}

// Public form for callers that don't need the result; failures are visible in the log only.
void AdsLoader::ParseSequences() { parse_sequences(); }

bool AdsLoader::parse_sequences() {
    engine::log::info(engine::str("sequence got from remote setting: ", RemoteSettingSequence.value_or("")));
    // Without a string the groups keep the codes they had. An empty string is a different case: it
    // splits into one empty piece, which parse_code rejects further down.
    if (!RemoteSettingSequence) {
        engine::log::error("ParseSequences: no sequence string from the server");
        return false;
    }
    splitstr.clear();
    const std::string& s = *RemoteSettingSequence;
    std::size_t from = 0;
    // Every comma ends a piece and the rest after the last comma is one too, so "1,,2" gives three
    // pieces with an empty one in the middle.
    while (true) {
        std::size_t comma = s.find(',', from);
        splitstr.push_back(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    engine::log::info(engine::str("key got from remote setting: ", text_of(splitstr)));
    // Sized up front, so after an early stop the positions not reached read as 0.
    intSequence.assign(splitstr.size(), 0);

    // The order of this table is the order of the groups in the server string and must change
    // together with it.
    std::vector<int>* groups[9] = {&MainMenuSequence,     &PauseMenuSequence,       &PauseRestartSequence,
                                   &PauseHomeSequence,    &GameOverHomeSequence,    &GameOverNextSequence,
                                   &GameOverRestartSequence, &FreeCashSequence,     &GameOverStartSequence};
    for (std::size_t i = 0; i < splitstr.size(); ++i) {
        int code = 0;
        if (!parse_code(splitstr[i], code)) {
            // Stopping here does not roll back: codes before the bad piece are already in their
            // groups, and later positions keep their former values.
            engine::log::error(engine::str("ParseSequences: \"", splitstr[i], "\" at position ", i,
                                           " is not a whole number; parsing stopped"));
            return false;
        }
        // Any whole number is accepted. A code that no network uses is simply refused later by the
        // request methods.
        intSequence[i] = code;
        // Position 29, for example, falls into group 7, the free cash sequence, at slot 1.
        // Positions from 36 on have no group and are kept in intSequence only.
        const std::size_t group = i / 4;
        if (group < 9) {
            std::vector<int>& seq = *groups[group];
            // Guards the write below in case a group was made shorter than four entries.
            if (seq.size() < 4) seq.resize(4, 0);
            seq[i % 4] = code;
        }
    }
    return true;
}

void AdsLoader::Log(std::string_view lg) {
    // The flag is tested first because the lines after it search the scene for the test panel on
    // every call. Without a panel or its text field the line is dropped.
    if (!DebugPackage) return;
    if (auto* tc = engine::find_object_of_type<TestCalling>())
        if (tc->DebugText) tc->DebugText->text += engine::str("\n", lg);
}

// ---- banners, square banner and native ad

bool AdsLoader::display_allowed() const { return !purchasing() && admob_on() && engine::Application::is_phone(); }

void AdsLoader::ShowBanner_Top() {
    // The same gate applies to all banner calls here: no purchase, Admob switched on, running on a
    // phone. The adapter is tested as well, since it may not have started yet.
    if (display_allowed() && AdMobAds::instance) AdMobAds::instance->ShowBanner_Top();
}
void AdsLoader::ShowBanner_TopLeft() {
    if (display_allowed() && AdMobAds::instance) AdMobAds::instance->ShowBanner_TopLeft();
}
void AdsLoader::ShowBanner_TopRight() {
    if (display_allowed() && AdMobAds::instance) AdMobAds::instance->ShowBanner_TopRight();
}
void AdsLoader::ShowBanner_Bottom() {
    if (display_allowed() && AdMobAds::instance) AdMobAds::instance->ShowBanner_Bottom();
}
void AdsLoader::ShowBanner_BottomLeft() {
    if (display_allowed() && AdMobAds::instance) AdMobAds::instance->ShowBanner_BottomLeft();
}
void AdsLoader::ShowBanner_BottomRight() {
    if (display_allowed() && AdMobAds::instance) AdMobAds::instance->ShowBanner_BottomRight();
}
void AdsLoader::ShowBanner_Center() {
    if (display_allowed() && AdMobAds::instance) AdMobAds::instance->ShowBanner_Center();
}
void AdsLoader::HideBanner() {
    // Goes straight to the view, which exists only after the adapter has requested its banners.
    if (display_allowed() && AdMobAds::instance && AdMobAds::instance->bannerView)
        AdMobAds::instance->bannerView->Hide();
}
void AdsLoader::ShowSquareBanner() {
    if (display_allowed() && AdMobAds::instance) AdMobAds::instance->ShowSquareBanner();
}
void AdsLoader::HideSquareBanner() {
    if (display_allowed() && AdMobAds::instance && AdMobAds::instance->bannerView2)
        AdMobAds::instance->bannerView2->Hide();
}
void AdsLoader::ShowNative() {
    if (!display_allowed()) return;
    engine::log::info("Adloader Native Call");
    Admob* native = Admob::Instance.get();
    if (!native) {
        engine::log::warning("Adloader: no native ad component");
        return;
    }
    // The panel is opened before the ad has arrived. Admob::update fills it in once the load has
    // finished and activates it again.
    if (native->adNativePanel) native->adNativePanel->set_active(true);
    native->RequestNativeAd();
}
void AdsLoader::HideNative() {
    // Hides the panel without cancelling a load; an ad that arrives afterwards opens the panel
    // again through Admob::update.
    if (display_allowed() && Admob::Instance && Admob::Instance->adNativePanel)
        Admob::Instance->adNativePanel->set_active(false);
}

// ---- direct network calls

void AdsLoader::ShowUnity_VideoAd() {
    // The status is compared as text, so only the exact value "true" enables the network. These
    // direct calls use no sequence and move no counter.
    if (purchasing() || UnityStatus != "true" || !engine::Application::is_phone()) return;
    engine::log::info("in add call");
    if (UnityAds::instance) UnityAds::instance->ShowInterstitial();
}
void AdsLoader::ShowUnity_RewardedVideo() {
    if (purchasing() || UnityStatus != "true" || !engine::Application::is_phone()) return;
    engine::log::info("in add call");
    if (UnityAds::instance) UnityAds::instance->ShowRewarded();
}
void AdsLoader::ShowAdmob_Onnly() {
    if (purchasing() || !admob_on() || !engine::Application::is_phone()) return;
    // The message covers both a missing adapter and an ad that is not loaded; in the second case
    // ShowInterstitial has already requested another.
    if (!AdMobAds::instance || !AdMobAds::instance->ShowInterstitial()) engine::log::info("Ad not available");
}
void AdsLoader::ShowAdmob_Rewarded() {
    if (purchasing() || !admob_on() || !engine::Application::is_phone()) return;
    engine::log::info("in add call");
    // The result is ignored, as there is no other network to fall back to here; the adapter
    // reports a miss to analytics itself.
    if (AdMobAds::instance) AdMobAds::instance->ShowRewardBasedVideo();
}
// AppLovin has a switch but no adapter: these only confirm the call.
void AdsLoader::ShowApplovinBannerAd() {
    if (purchasing() || AppLovinStatus != "true") return;
    engine::log::info("in add call");
}
void AdsLoader::ShowApplovinInterstitialAd() {
    if (purchasing() || AppLovinStatus != "true") return;
    engine::log::info("in add call");
}
void AdsLoader::ShowApplovinRewarded() {
    if (purchasing() || AppLovinStatus != "true") return;
    engine::log::info("in add call");
}
