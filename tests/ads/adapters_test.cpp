// The network adapters, reward payment and the timer-driven ads.

#include "ads/RandomAds.h"
#include "ads_fixture.h"

namespace profile = game::profile;
namespace an = sdk::analytics;

namespace {

// Tests that need nothing beyond the shared fixture; each calls build() itself, after any
// simulator settings it depends on.
class Adapters : public AdsFixture {};

// Each row sets the two pending flags and the balance, calls GiveReward once and checks all three.
// A flag equal to 1 pays 100 and is cleared, so the second row goes from 50 to 150 and the third
// pays twice, 0 to 200.
TEST_F(Adapters, RewardPaymentTable) {
    struct Case {
        int free_cash, double_daily, earning_before;
        int free_after, double_after, earning_after;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 0, 100},
        {0, 1, 50, 0, 0, 150},
        {1, 1, 0, 0, 0, 200},
        {0, 0, 300, 0, 0, 300},
        {2, 0, 0, 2, 0, 0},  // only exactly 1 means pending
    };
    build();
    for (const Case& c : cases) {
        profile::set_int(profile::kFreeCash, c.free_cash);
        profile::set_int(profile::kDoubleDailyReward, c.double_daily);
        profile::set_int(profile::kTotalEarning, c.earning_before);
        reward->GiveReward();
        EXPECT_EQ(profile::get_int(profile::kFreeCash), c.free_after);
        EXPECT_EQ(profile::get_int(profile::kDoubleDailyReward), c.double_after);
        EXPECT_EQ(profile::get_int(profile::kTotalEarning), c.earning_after);
    }
}

TEST_F(Adapters, EachWatchedRewardedVideoPaysOnce) {
    build();
    loader->FreeCashSequence = {0, 2, 0, 2};  // Admob rewarded video at every start position
    // FreeCash sets the flag while the ad is up; settle lets the video finish and the payment
    // clears the flag, so the total reads 100, then 200.
    for (int round = 1; round <= 2; ++round) {
        loader->FreeCash();
        EXPECT_EQ(profile::get_int(profile::kFreeCash), 1);
        EXPECT_EQ(on_screen(), "rewarded");
        settle();
        EXPECT_EQ(profile::get_int(profile::kFreeCash), 0);
        EXPECT_EQ(profile::get_int(profile::kTotalEarning), 100 * round);
    }
    // A completion with nothing pending pays nothing more.
    loader->ShowRwardedVideoAd();
    settle();
    EXPECT_EQ(profile::get_int(profile::kTotalEarning), 200);
    // Three videos were rewarded, two with cash pending and one without, so the events count 3
    // though the total stays 200.
    EXPECT_EQ(log.count("HandleRewardBasedVideoRewarded event received for 1 Reward"), 3);
    int rewards = 0;
    for (auto& e : an::Analytics::events())
        rewards += e.json.find("\"RewardReceived\"") != std::string::npos;
    EXPECT_EQ(rewards, 3);
}

TEST_F(Adapters, RewardedInterstitialPaysNothingAndTheRewardWaits) {
    build();
    loader->FreeCash_Counter = 1;  // reference layout: code 1 at position 1
    loader->FreeCash();
    EXPECT_EQ(on_screen(), "rewarded_interstitial");
    settle();
    // The flag is still 1 after the ad has closed, so the next rewarded video pays the 100 that
    // was asked for here.
    EXPECT_EQ(profile::get_int(profile::kFreeCash), 1);
    EXPECT_EQ(profile::get_int(profile::kTotalEarning), 0);
    loader->ShowRwardedVideoAd();  // counter 2: code 2, a rewarded video, pays what waits
    EXPECT_EQ(on_screen(), "rewarded");
    settle();
    EXPECT_EQ(profile::get_int(profile::kFreeCash), 0);
    EXPECT_EQ(profile::get_int(profile::kTotalEarning), 100);
}

TEST_F(Adapters, SkippedRewardedVideoLeavesTheKeysAlone) {
    // At a watch-to-end rate of 0 no simulated video is watched through, so none earns its reward.
    sim().settings(sdk::ads::Network::Admob).watch_to_end_rate = 0.0f;
    build();
    loader->DoubleDailyReward();
    // The flag goes up on the request, before the outcome is known, and outlasts the skip: still 1
    // after settle.
    EXPECT_EQ(profile::get_int(profile::kDoubleDailyReward), 1);
    settle();
    EXPECT_EQ(profile::get_int(profile::kDoubleDailyReward), 1);
    EXPECT_EQ(profile::get_int(profile::kTotalEarning), 0);
}

// Calls on_finish directly, with no ad shown, and keeps one reward pending throughout; only the
// last call, the rewarded placement with Finished, may consume it.
TEST_F(Adapters, VideoNetworkRewardsOnlyItsRewardedPlacement) {
    build();
    profile::set_int(profile::kFreeCash, 1);
    video->on_finish("video", sdk::video_ads::ShowResult::Finished);  // the interstitial placement
    EXPECT_EQ(profile::get_int(profile::kFreeCash), 1);
    video->on_finish("rewardedVideo", sdk::video_ads::ShowResult::Skipped);
    EXPECT_TRUE(log.contains("Unity Rewarded Ad Skipped."));
    EXPECT_EQ(profile::get_int(profile::kFreeCash), 1);
    video->on_finish("rewardedVideo", sdk::video_ads::ShowResult::Failed);
    EXPECT_TRUE(log.contains("Unity Ads Failed to load."));
    EXPECT_EQ(profile::get_int(profile::kTotalEarning), 0);
    video->on_finish("rewardedVideo", sdk::video_ads::ShowResult::Finished);
    EXPECT_EQ(profile::get_int(profile::kFreeCash), 0);
    EXPECT_EQ(profile::get_int(profile::kTotalEarning), 100);
}

// Each test gives one UnityStatus string and the results expected of it, since start-up and the
// direct show can disagree, as they do for "True".
class VideoSwitch : public AdsFixture {
protected:
    // The adapter accepts "true" and "True"; the sequencer's direct calls only "true".
    void check(const char* status, bool initialised, bool direct_call_shows) {
        build([&] { loader->UnityStatus = status; });
        EXPECT_EQ(sdk::video_ads::VideoAdNetwork::get().initialized(), initialised);
        EXPECT_EQ(video->AdLoaded, initialised);
        EXPECT_EQ(video->gameId, initialised ? "9999" : "");
        // Drops the start-up messages, so a match below can only come from the direct call.
        log.clear();
        loader->ShowUnity_VideoAd();
        EXPECT_EQ(log.contains("in add call"), direct_call_shows);
        EXPECT_EQ(on_screen() == "video", direct_call_shows);
    }
};
TEST_F(VideoSwitch, LowerCase) { check("true", true, true); }
TEST_F(VideoSwitch, CapitalT) { check("True", true, false); }
TEST_F(VideoSwitch, Shouted) { check("TRUE", false, false); }

TEST_F(Adapters, InterstitialWithNothingLoadedStartsALoadAndSaysSo) {
    sim().settings(sdk::ads::Network::Admob).fill_rate = 0.0f;
    build();
    // Taken after build, so the loads it started are already counted and the failed show must add
    // exactly one.
    const int loads = sim().loads_started(sdk::ads::Network::Admob);
    EXPECT_FALSE(admob->ShowInterstitial());
    EXPECT_EQ(sim().loads_started(sdk::ads::Network::Admob), loads + 1);
    EXPECT_NE(debug_text().find("Admob interstitial not available yet."), std::string::npos);
    EXPECT_FALSE(admob->ShowRewardBasedVideo());
    EXPECT_NE(an::Analytics::events().back().json.find("<AD_PLACEMENT_OR_UNIT_ID>"), std::string::npos);
}

TEST_F(Adapters, ShownInterstitialIsReplacedAtOnceAndStillReportsItsShow) {
    build();
    EXPECT_TRUE(admob->ShowInterstitial());
    EXPECT_FALSE(admob->interstitial->IsLoaded());  // the replacement is loading
    settle();
    // The ad that was replaced still delivers its opened and closed events, although the slot
    // already holds a new one.
    EXPECT_TRUE(log.contains("HandleInterstitialOpened event received"));
    EXPECT_TRUE(log.contains("HandleInterstitialClosed event received"));
    EXPECT_TRUE(admob->interstitial->IsLoaded());
}

TEST_F(Adapters, SpentRewardedInterstitialDoesNotCountAsShown) {
    // Equal minimum and maximum fix each load at 5 seconds: settle(5.0) makes the first ad ready,
    // while settle(0.5) ends long before its replacement is. Set before build so that the first
    // load follows it too.
    sim().settings(sdk::ads::Network::Admob).min_load_seconds = 5.0f;
    sim().settings(sdk::ads::Network::Admob).max_load_seconds = 5.0f;
    build();
    settle(5.0);
    ASSERT_TRUE(admob->rewardedInterstitialAd);
    EXPECT_TRUE(admob->ShowRewardedInterstitialAd());
    settle(0.5);
    // The replacement is still loading; the old ad stays in its slot but has played.
    ASSERT_TRUE(admob->rewardedInterstitialAd);
    EXPECT_FALSE(admob->ShowRewardedInterstitialAd());
    EXPECT_TRUE(log.contains("Rewarded interstitial ad has presented."));
}

TEST_F(Adapters, SquareBannerGoesBottomRightWhileTheBannerStaysOnTop) {
    build();
    loader->ShowBanner_Top();
    loader->ShowSquareBanner();
    EXPECT_TRUE(admob->bannerView->IsVisible());
    EXPECT_EQ(admob->bannerView->position(), sdk::admob::AdPosition::Top);
    EXPECT_TRUE(admob->bannerView2->IsVisible());
    EXPECT_EQ(admob->bannerView2->position(), sdk::admob::AdPosition::BottomRight);
    EXPECT_EQ(admob->bannerView->size().height, 50);
    EXPECT_EQ(admob->bannerView2->size().height, 250);
    // Hiding the square view must leave the other one visible; the two are independent.
    loader->HideSquareBanner();
    EXPECT_FALSE(admob->bannerView2->IsVisible());
    EXPECT_TRUE(admob->bannerView->IsVisible());
}

TEST_F(Adapters, FailedBannerLoadIsLoggedAndReported) {
    build([&] { ids->AdmobBannerId.clear(); });
    EXPECT_TRUE(log.contains("HandleFailedToReceiveAd event received with message: Ad unit id is empty."));
    EXPECT_TRUE(log.contains("Banner Id : square"));
    loader->ShowBanner_Bottom();  // shows nothing drawable, and must not crash
    EXPECT_FALSE(admob->bannerView->IsLoaded());
}

// Adds a RandomAds timer and its countdown object to the ad fixture. make() takes the cycle length
// in seconds and runs one frame, so each test starts with the timer already going.
class TimedAds : public AdsFixture {
protected:
    void make(int random_time) {
        build([&] {
            // Set in the build callback, before the timer object exists, because levelTimer starts
            // from it.
            facade->RandomTime = random_time;
            loader->set_enabled(false);  // the server client enables this instead of the sequencer
        });
        countdown = engine::GameObject::create("CountDown");
        countdown->set_active(false);
        timed = engine::GameObject::create("Random")->add_component<RandomAds>();
        timed->CountDown = countdown;
        world.run_frames(1);
    }
    RandomAds* timed = nullptr;
    engine::GameObject* countdown = nullptr;
};

TEST_F(TimedAds, CountdownFromRandomTimeShowsTheDisplayAtFourSeconds) {
    make(65);
    EXPECT_EQ(timed->levelTimer, 65);
    // The direct call and the first scheduled call both step the countdown at once,
    // so the seconds part reads 4 in the very first frame.
    EXPECT_TRUE(log.contains("01:05"));
    EXPECT_TRUE(log.contains("01:04"));
    EXPECT_TRUE(countdown->active_self());
    countdown->set_active(false);
    // 60 frames make one second: 59 seconds on from 01:04 is 00:05, one short of the display. Two
    // more seconds pass 00:04 but stop before zero, so the time is not over yet.
    world.run_frames(60 * 59);
    EXPECT_FALSE(log.contains("00:04"));
    EXPECT_FALSE(countdown->active_self());
    world.run_frames(60 * 2);
    EXPECT_TRUE(log.contains("00:04"));
    EXPECT_TRUE(countdown->active_self());
    EXPECT_FALSE(log.contains("Time over MAte"));
}

TEST_F(TimedAds, EachCycleEndsWithOneAdAttemptEvenWithAdsRemoved) {
    profile::set_int(profile::kPlayerIAPRemoveAds, 1);
    profile::set_int(profile::kPurchasing, 1);
    make(3);
    // Five seconds cover the end of one 3-second cycle but not of two; the two seconds further
    // down bring the second.
    world.run_frames(60 * 5);
    EXPECT_EQ(log.count("Time over MAte"), 1);
    EXPECT_TRUE(log.contains("Level Failed"));
    // The flag is down again after the ad attempt and the next cycle runs; in the off-phone test
    // below it stays up.
    EXPECT_FALSE(timed->failed);
    EXPECT_FALSE(countdown->active_self());
    EXPECT_TRUE(log.contains("HandleInterstitialOpened event received"));
    world.run_frames(60 * 2);
    EXPECT_EQ(log.count("Time over MAte"), 2);  // the next cycle ran too
}

TEST_F(TimedAds, OffAPhoneTheCycleStopsAtItsEnd) {
    make(2);
    // Changed after make(), so the timer is already running when the platform becomes "linux".
    engine::Application::set_platform("linux");
    world.run_frames(60 * 8);
    // Eight seconds would fit more than one 2-second cycle, so a count of 1 shows that no new one
    // ended; the Timer invoke is gone too.
    EXPECT_EQ(log.count("Time over MAte"), 1);
    EXPECT_TRUE(timed->failed);
    EXPECT_FALSE(timed->is_invoking("Timer"));
}

}  // namespace

namespace {

// Keeps the native no-fill case in a suite of its own on the shared fixture.
class NativeFailure : public AdsFixture {};

TEST_F(NativeFailure, NoFillIsLoggedAndThePanelStaysEmpty) {
    sim().settings(sdk::ads::Network::Admob).fill_rate = 0.0f;
    build();
    loader->ShowNative();
    world.run_frames(30);
    EXPECT_TRUE(log.contains("Native ad failed to load: No fill."));
    EXPECT_FALSE(log.contains("Native Loaded Update"));
    // Empty text and an unset adNative show that the success path never ran.
    EXPECT_TRUE(headline->text.empty());
    EXPECT_FALSE(native->adNative);
}

}  // namespace
