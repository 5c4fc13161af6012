// The facade: every Nth call of a placement reaches the sequencer, flags compared exactly,
// promotion panels, the loading ad, and the analytics events with their exact values.

#include <nlohmann/json.hpp>

#include "ads_fixture.h"

namespace an = sdk::analytics;
using nlohmann::json;

namespace {

// Calls go in at the facade, and the tests look at what comes out at the far end: the sequencer's
// counters, banner views, panels, log lines or analytics events. Tables of cases drive most of the
// checks. Where a flag or threshold is set up per case, the ad objects are built anew with the
// value set in configure, and the root is destroyed at the end of the pass. The placement test
// keeps one facade for all its calls instead, because the counting from call to call is what it
// checks.
class Facade : public AdsFixture {};

// Member pointers let one loop run the same check on every placement. The facade's counter tells
// how far the waiting has got; the sequencer's counter moves only when a call gets through.
struct PlacementCase {
    const char* name;
    void (RemoteValues::*op)();
    int RemoteValues::*threshold;
    int RemoteValues::*counter;
    int AdsLoader::*sequencer_counter;
};

// The numbering differs from the sequence string: here pause home, param3, comes before pause
// restart, param4. The game-over screen pairs with the sequencer's start-screen counter.
const PlacementCase kPlacements[] = {
    {"mainMenuAds", &RemoteValues::mainMenuAds, &RemoteValues::param1, &RemoteValues::mainMenu,
     &AdsLoader::MainMenu_Ads_Counter},
    {"pauseMenuAds", &RemoteValues::pauseMenuAds, &RemoteValues::param2, &RemoteValues::pause,
     &AdsLoader::PauseMenuAds_Counter},
    {"pauseHomeAds", &RemoteValues::pauseHomeAds, &RemoteValues::param3, &RemoteValues::pauseHome,
     &AdsLoader::Pause_HomeAds_Counter},
    {"pauseRestartAds", &RemoteValues::pauseRestartAds, &RemoteValues::param4, &RemoteValues::pauseRestart,
     &AdsLoader::Pause_RestartAds_Counter},
    {"gameOverScreenAds", &RemoteValues::gameOverScreenAds, &RemoteValues::param5, &RemoteValues::gameOver,
     &AdsLoader::GameoverStartScreen_Counter},
    {"gameOverHomeAds", &RemoteValues::gameOverHomeAds, &RemoteValues::param6, &RemoteValues::gameOverHome,
     &AdsLoader::GameOver_HomeAds_Counter},
    {"gameOverNextAds", &RemoteValues::gameOverNextAds, &RemoteValues::param7, &RemoteValues::gameOverNext,
     &AdsLoader::GameOver_NextAds_Counter},
    {"gameOverRestartAds", &RemoteValues::gameOverRestartAds, &RemoteValues::param8, &RemoteValues::gameOverRestart,
     &AdsLoader::GameOver_RestartAds_Counter},
};

TEST_F(Facade, EveryThirdCallOfEachPlacementReachesItsSequencerOperation) {
    build();
    for (const auto& c : kPlacements) {
        // Changed after start-up, so the threshold must be read on each call.
        facade->*c.threshold = 3;
        std::vector<int> fired;
        // The facade's counter starts at 1 and is 2 after the first call. The third call fires and
        // starts the count again, so the sixth fires too and leaves the counter at 1.
        for (int call = 1; call <= 6; ++call) {
            const int before = loader->*c.sequencer_counter;
            (facade->*c.op)();
            // The sequencer's counter steps on each firing and wraps, so any difference, up or
            // down, means the call got through.
            if (loader->*c.sequencer_counter != before) fired.push_back(call);
            if (call == 1) {
                EXPECT_EQ(facade->*c.counter, 2) << c.name;
            }
            // Gives a fired ad time to finish and reload, so that one placement does not disturb
            // the next.
            settle();
        }
        EXPECT_EQ(fired, (std::vector<int>{3, 6})) << c.name;
        EXPECT_EQ(facade->*c.counter, 1) << c.name;
    }
}

TEST_F(Facade, ThresholdZeroAndTimerDrivenAdsLeaveTheCounterAlone) {
    struct Case {
        int threshold;
        std::optional<std::string> random_ads;
        bool fires;
    };
    // Threshold 0 turns the placement off. With threshold 1 each call would fire, but "true" and
    // "True" leave the ads to the timer. "TRUE" is not recognised and so counts as off, just like
    // "false".
    const Case cases[] = {
        {0, std::nullopt, false}, {1, "true", false}, {1, "True", false}, {1, "TRUE", true}, {1, "false", true},
    };
    for (const Case& c : cases) {
        build([&] {
            facade->param1 = c.threshold;
            facade->RandomAds = c.random_ads;
        });
        facade->mainMenuAds();
        EXPECT_EQ(loader->MainMenu_Ads_Counter, c.fires ? 1 : 0) << c.random_ads.value_or("null");
        // Holds in every row: a firing at threshold 1 sets the counter back to 1, and a call held
        // back does not touch it.
        EXPECT_EQ(facade->mainMenu, 1);
        // Frees the single sequencer and facade slots for the next build.
        world.destroy_immediate(root);
    }
}

TEST_F(Facade, BannerFlagAcceptsOnlyTwoSpellings) {
    for (const char* flag : {"True", "true", "TRUE", "yes"}) {
        build([&] { facade->Banner = flag; });
        facade->ShowBannerTop();
        // An exact comparison with two spellings, not one that ignores case, so "TRUE" must leave
        // the banner hidden.
        const bool expect = std::string(flag) == "True" || std::string(flag) == "true";
        EXPECT_EQ(admob->bannerView->IsVisible(), expect) << flag;
        if (expect) {
            EXPECT_EQ(admob->bannerView->position(), sdk::admob::AdPosition::Top);
        }
        // Also runs for the flags that showed nothing, so hiding a banner that is not visible has
        // to work.
        facade->HideBanner();
        EXPECT_FALSE(admob->bannerView->IsVisible());
        world.destroy_immediate(root);
    }
}

TEST_F(Facade, LoadingAdNeedsExactlyOneOfTheTwoFormats) {
    struct Case {
        // Null stands for a value the server never sent, which is not the same as "false".
        std::optional<std::string> square, native;
        const char* line;
        bool square_shown, panel_shown;
    };
    // Both flags must be exactly "true" or "false" in lower case. An unset square flag is not read
    // as "false", and "True", which the banner flag accepts, is refused here.
    const Case cases[] = {
        {"true", "false", "square banner case", true, false},
        {"false", "true", "native case", false, true},
        {"true", "true", "OH Son! you are in problem here", false, false},
        {std::nullopt, "true", "OH Son! you are in problem here", false, false},
        {"True", "false", "OH Son! you are in problem here", false, false},
    };
    for (const Case& c : cases) {
        build([&] {
            facade->SquareBanner = c.square;
            facade->Native = c.native;
        });
        // Several rows expect the same line, so one left over from an earlier row would satisfy
        // the check.
        log.clear();
        facade->ShowLoadingAd();
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        EXPECT_EQ(admob->bannerView2->IsVisible(), c.square_shown);
        EXPECT_EQ(panel->active_self(), c.panel_shown);
        if (c.square_shown) {
            EXPECT_EQ(admob->bannerView2->position(), sdk::admob::AdPosition::BottomRight);
        }
        // Takes down both formats, whichever was shown, and must also cope with neither being up.
        facade->HideLoadingAd();
        EXPECT_FALSE(admob->bannerView2->IsVisible());
        EXPECT_FALSE(panel->active_self());
        world.destroy_immediate(root);
    }
}

TEST_F(Facade, PromotionPanelShowsOnEverySecondCall) {
    // Created outside build(), so it hangs under no ad object; it starts hidden so that only the
    // facade can show it.
    auto* promo = engine::GameObject::create("EverythingPromo");
    promo->set_active(false);
    build([&] {
        facade->EverythingPromo = promo;
        facade->IAP_Everything = 2;
    });
    std::vector<int> shown;
    for (int call = 1; call <= 6; ++call) {
        // With the panel closed before each call, finding it open afterwards proves that this very
        // call showed it.
        promo->set_active(false);  // the player closes it
        facade->EverythingPromoDisplay();
        if (promo->active_self()) shown.push_back(call);
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 4, 6}));
    // The threshold itself must survive; counting it down in place would change the rhythm.
    EXPECT_EQ(facade->IAP_Everything, 2);
    facade->IAP_Everything = 0;
    // Opened by hand, since a threshold of 0 must not merely skip the showing but close a panel
    // that is already up.
    promo->set_active(true);
    facade->EverythingPromoDisplay();
    EXPECT_FALSE(promo->active_self());
}

TEST_F(Facade, SecondFacadeDoesNotTakeTheSlot) {
    build();
    // Unlike the sequencer test, this one does not ask for the newcomer to remove itself, only
    // that the shared slot still points to the first facade.
    auto* other = engine::GameObject::create("Other")->add_component<RemoteValues>();
    world.run_frames(1);
    EXPECT_EQ(RemoteValues::Instance.get(), facade);
    EXPECT_NE(other, facade);
}

// Needs at least one logged event, as back() on an empty list is undefined.
json last_event() { return json::parse(an::Analytics::events().back().json); }

TEST_F(Facade, AnalyticsEventsCarryTheGamesValues) {
    build();
    EXPECT_TRUE(an::Analytics::is_initialized());  // the facade's first frame starts the service
    struct Case {
        std::function<void()> call;
        json expect;
    };
    const Case cases[] = {
        {[&] { facade->LogLevelCompleteFailed("Failed_Level_", 4, 0.0f); },
         {{"category", "progression"}, {"status", "Fail"}, {"progression01", "Failed_Level_4"}, {"score", 0}}},
        {[&] { facade->LogLevelCompleteSuccessful("Complete_Level_", 2, 1500.9f); },
         {{"status", "Complete"}, {"progression01", "Complete_Level_2"}, {"score", 1500}}},
        {[&] { facade->LogLevelStart("Start_Level_", 0); }, {{"status", "Start"}, {"progression01", "Start_Level_0"}}},
        {[&] { facade->LogTaskSuccessful("Boss", 12.5f); },
         {{"status", "Complete"}, {"progression01", "Boss"}, {"progression02", "12.5"}}},
        {[&] { facade->LogTaskFailed("Boss", 3.0f); }, {{"status", "Fail"}, {"progression02", "3"}}},
        {[&] { facade->LogGarageEvent(); }, {{"status", "Start"}, {"progression01", "OpenGarage"}}},
        {[&] { facade->LogResourceEvent(true, 250.0f, "Cash"); },
         {{"category", "resource"}, {"flow", "Source"}, {"currency", "Coins"}, {"amount", 250.0}, {"item_type", "Cash"},
          {"item_id", ""}}},
        {[&] { facade->LogResourceEvent(false, 5.0f, "Gun"); }, {{"flow", "Sink"}}},
        {[&] { facade->LogRewardEvent(100.0f, "FreeCash"); },
         {{"flow", "Sink"}, {"currency", "VirtualCurrency"}, {"item_type", "FreeCash"}}},
        {[&] { facade->LogShopPurchaseEvent(900, "gun_7", "AK"); },
         {{"category", "business"}, {"currency", "Virtual Currency"}, {"amount", 900}, {"item_type", "Shop Purchase"},
          {"item_id", "gun_7"}, {"cart_type", "AK"}}},
        {[&] { facade->LogIAPPurchaseEvent(2, "offer_4", "Everything"); },
         {{"currency", "USD"}, {"item_type", "IAP Purchase"}}},
        {[&] { facade->LogGamePause(); }, {{"category", "design"}, {"event_id", "GamePaused"}}},
        {[&] { facade->LogShopOpen(); }, {{"event_id", "EnterShop"}}},
        {[&] { facade->LogShopClose(); }, {{"event_id", "ExitShop"}}},
        {[&] { facade->LogGameOverNext(); }, {{"event_id", "GameOverNext"}}},
    };
    for (const Case& c : cases) {
        c.call();
        // Read straight after the call, because the next row's event becomes the newest one.
        const json got = last_event();
        // JSON numbers compare by value, so 250.0 matches whether the amount was written as an
        // integer or a float.
        for (auto& [key, value] : c.expect.items()) EXPECT_EQ(got[key], value) << key << " in " << got.dump();
    }
}

}  // namespace
