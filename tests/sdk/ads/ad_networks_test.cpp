// The two simulated ad networks: timed loads with fill, the screen held by one ad at a
// time, rewards only for ads watched to the end, events a frame later.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "sdk/ads/ad_simulation.h"
#include "sdk/ads/admob.h"
#include "sdk/ads/video_ads.h"

using namespace sdk;
using sdk::ads::AdSimulation;
using sdk::ads::Network;

namespace {

// Drives simulated ads frame by frame and compares the events they raise with expected lists. The
// fixture owns a world, and its AdSimulation holds separate settings for each network, which
// decide fill, load delay, show length and whether an ad is watched to the end. A typical test
// attaches handlers, starts a load, steps the world past the delay, calls Show and steps again.
// Answers come while frames run, so a check for one has to follow a wait longer than the delay it
// covers.
class AdNetworks : public ::testing::Test {
protected:
    // Fixed values take chance out of the tests: a fill rate of 1 fills every load, and equal
    // minimum and maximum load times leave exactly 0.5 s. The waits further down are chosen around
    // that 0.5 s and the 2 s show, so changing either number means rechecking them.
    void SetUp() override {
        engine::log::set_terminal(false);
        for (Network n : {Network::Admob, Network::Video}) {
            auto& s = sim().settings(n);
            s.fill_rate = 1.0f;
            s.min_load_seconds = s.max_load_seconds = 0.5f;
            s.show_seconds = 2.0f;
            s.watch_to_end_rate = 1.0f;
        }
    }
    void TearDown() override { engine::log::set_terminal(true); }
    AdSimulation& sim() { return world.system<AdSimulation>(); }
    // Turns seconds into whole frames at 60 a second, rounding to the nearest: 0.4 s gives 24
    // frames and 2.5 s gives 150. Adding 0.5 before the cast keeps a product just under a whole
    // number from losing a frame.
    void seconds(double s) { world.run_frames(static_cast<int>(s * 60.0 + 0.5)); }

    engine::World world;
    std::vector<std::string> events;
};

// The two waits straddle the 0.5 s load: after 24 frames (0.4 s) there must be no answer, and
// after 12 more (0.6 s in all) exactly one. With the time scale at 0, a load timed by game time
// would never finish.
TEST_F(AdNetworks, LoadAnswersAfterItsDelayInRealTimeEvenWhenPaused) {
    admob::InterstitialAd ad("unit-1");
    ad.OnAdLoaded.add([&](const admob::EventArgs&) { events.push_back("loaded"); });
    world.clock().set_time_scale(0.0f);  // the pause menu stops game time, not the network
    ad.LoadAd({});
    seconds(0.4);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(ad.IsLoaded());
    seconds(0.2);
    EXPECT_EQ(events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(ad.IsLoaded());
}

// The third case keeps the fill rate at 1, so its failure can only come from the empty unit id.
// Comparing the whole list also proves that a load gives one answer, not both or a repeat.
TEST_F(AdNetworks, FillRateDecidesAndEmptyUnitFails) {
    struct Case {
        float fill;
        std::string unit;
        std::string expect;
    };
    for (const Case& c : {Case{1.0f, "unit", "loaded"}, Case{0.0f, "unit", "failed: No fill."},
                          Case{1.0f, "", "failed: Ad unit id is empty."}}) {
        sim().settings(Network::Admob).fill_rate = c.fill;
        std::vector<std::string> got;
        admob::RewardedAd ad(c.unit);
        ad.OnAdLoaded.add([&](const admob::EventArgs&) { got.push_back("loaded"); });
        ad.OnAdFailedToLoad.add([&](const admob::AdFailedToLoadEventArgs& e) { got.push_back("failed: " + e.Message); });
        ad.LoadAd({});
        seconds(1.0);
        EXPECT_EQ(got, std::vector<std::string>{c.expect}) << "fill " << c.fill << " unit '" << c.unit << "'";
    }
}

// Each run builds its own world and seeds it before the first load, so equal seeds must give equal
// strings of L and F. These worlds do not get the fixture's settings; only the fill rate is set
// here.
TEST_F(AdNetworks, SameSeedSameFills) {
    auto run = [](std::uint64_t seed) {
        engine::World w;
        w.random().seed_with(seed);
        auto& s = w.system<AdSimulation>().settings(Network::Admob);
        s.fill_rate = 0.5f;
        std::string pattern;
        std::vector<std::unique_ptr<admob::InterstitialAd>> ads;
        for (int i = 0; i < 24; ++i) {
            ads.push_back(std::make_unique<admob::InterstitialAd>("u"));
            ads.back()->OnAdLoaded.add([&pattern](const admob::EventArgs&) { pattern += 'L'; });
            ads.back()->OnAdFailedToLoad.add([&pattern](const admob::AdFailedToLoadEventArgs&) { pattern += 'F'; });
            ads.back()->LoadAd({});
            // Three frames between loads stagger the requests, so answers are spread over time
            // instead of all falling due together.
            w.run_frames(3);
        }
        // Gives the last loads time to answer; the length of 24 checked below holds only if every
        // load has reported once.
        w.run_frames(200);
        return pattern;
    };
    const std::string a = run(7);
    EXPECT_EQ(a.size(), 24u);
    EXPECT_EQ(a, run(7));
    // A fill rate of 0.5 should give both outcomes among 24 loads. Without these two checks, a
    // simulation that ignored the seed and always filled would still pass the comparison above.
    EXPECT_NE(a.find('L'), std::string::npos);
    EXPECT_NE(a.find('F'), std::string::npos);
}

TEST_F(AdNetworks, InterstitialHoldsTheScreenThenCloses) {
    auto ad = std::make_shared<admob::InterstitialAd>("unit");
    ad->OnAdOpening.add([&](const admob::EventArgs&) { events.push_back("open"); });
    ad->OnAdClosed.add([&](const admob::EventArgs&) { events.push_back("closed"); });
    ad->LoadAd({});
    seconds(1.0);
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());  // one show per ad
    EXPECT_TRUE(events.empty());   // nothing happens inside the call
    world.run_frames(1);
    ASSERT_TRUE(sim().screen_busy());
    EXPECT_EQ(sim().shown()->format, "interstitial");
    // One frame is about 0.017 s, so the 0.05 s tolerance allows for the frame that has already
    // run since Show.
    EXPECT_NEAR(sim().seconds_left(), 2.0, 0.05);
    // The game drops its reference (it loads the next one at once); the show goes on.
    ad.reset();
    seconds(1.0);
    EXPECT_EQ(events, std::vector<std::string>{"open"});
    // Together with the earlier frame and second this makes 127 frames, about 2.12 s, just past
    // the 2 s show. The check before it, at about 1.02 s, falls in the middle of the show.
    seconds(1.1);
    EXPECT_EQ(events, (std::vector<std::string>{"open", "closed"}));
    EXPECT_FALSE(sim().screen_busy());
}

// The watch-to-end rate stays 1 in both passes, so the missing reward in the second comes from the
// argument to close_shown, not from chance. When there is a reward, it must arrive before the
// closed event.
TEST_F(AdNetworks, RewardOnlyWhenWatchedToTheEnd) {
    for (bool watch : {true, false}) {
        auto ad = std::make_shared<admob::RewardedAd>("unit");
        std::vector<std::string> got;
        ad->OnUserEarnedReward.add([&](const admob::Reward& r) { got.push_back("reward " + r.Type); });
        ad->OnAdClosed.add([&](const admob::EventArgs&) { got.push_back("closed"); });
        ad->LoadAd({});
        seconds(1.0);
        ad->Show();
        // Lets the ad open first, since close_shown acts on the ad that holds the screen. Two
        // frames are far short of the 2 s show, so it cannot have ended by itself.
        world.run_frames(2);
        sim().close_shown(watch);  // the player's tap on close
        world.run_frames(1);
        if (watch)
            EXPECT_EQ(got, (std::vector<std::string>{"reward Reward", "closed"}));
        else
            EXPECT_EQ(got, std::vector<std::string>{"closed"});
    }
}

// Both ads are loaded and shown in the same frame, yet only the first may open. At 1 s it still
// holds the screen; at 2.5 s its 2 s are over and the waiting ad has opened without a second call
// to Show.
TEST_F(AdNetworks, SecondFullScreenAdWaitsForTheFirst) {
    auto a = std::make_shared<admob::InterstitialAd>("a");
    auto b = std::make_shared<admob::InterstitialAd>("b");
    a->OnAdOpening.add([&](const admob::EventArgs&) { events.push_back("a open"); });
    b->OnAdOpening.add([&](const admob::EventArgs&) { events.push_back("b open"); });
    a->LoadAd({});
    b->LoadAd({});
    seconds(1.0);
    a->Show();
    b->Show();
    seconds(1.0);
    EXPECT_EQ(events, std::vector<std::string>{"a open"});
    seconds(1.5);
    EXPECT_EQ(events, (std::vector<std::string>{"a open", "b open"}));
}

// The loaded ad arrives through a callback, and the test keeps it in a shared pointer. Each 3 s
// wait outlasts a 2 s show, so the second Show is refused because the ad is used up, not because
// the screen is busy: it adds one failure, no reward and no presentation.
TEST_F(AdNetworks, RewardedInterstitialPlaysOnce) {
    std::shared_ptr<admob::RewardedInterstitialAd> ad;
    admob::RewardedInterstitialAd::LoadAd("unit", {}, [&](auto got, auto err) {
        EXPECT_FALSE(err.has_value());
        ad = got;
    });
    seconds(1.0);
    ASSERT_TRUE(ad);
    int rewards = 0, failures = 0, presented = 0;
    ad->OnAdDidPresentFullScreenContent.add([&](const admob::EventArgs&) { ++presented; });
    ad->OnAdFailedToPresentFullScreenContent.add([&](const admob::AdError&) { ++failures; });
    ad->Show([&](const admob::Reward&) { ++rewards; });
    EXPECT_FALSE(ad->CanShow());
    seconds(3.0);
    ad->Show([&](const admob::Reward&) { ++rewards; });
    seconds(3.0);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(failures, 1);
}

// Hide comes while the load is still pending, so the load must finish without bringing the banner
// back. The count of one started load at the end shows that moving and showing reuse the loaded
// ad.
TEST_F(AdNetworks, BannerMovesAndHidesWithoutReloading) {
    admob::BannerView banner("b", admob::AdSize::Banner, admob::AdPosition::Bottom);
    banner.LoadAd({});
    banner.Hide();
    seconds(1.0);
    EXPECT_TRUE(banner.IsLoaded());
    EXPECT_FALSE(banner.IsVisible());
    banner.SetPosition(admob::AdPosition::TopLeft);
    banner.Show();
    EXPECT_TRUE(banner.IsVisible());
    EXPECT_EQ(banner.position(), admob::AdPosition::TopLeft);
    EXPECT_EQ(sim().loads_started(Network::Admob), 1);
}

TEST_F(AdNetworks, DeadAdObjectHearsNothing) {
    auto ad = std::make_unique<admob::InterstitialAd>("unit");
    bool heard = false;
    ad->OnAdLoaded.add([&](const admob::EventArgs&) { heard = true; });
    ad->LoadAd({});
    // No frame has run yet, so the load is still pending when its owner dies, and its answer would
    // fall due within the next second.
    ad.reset();
    seconds(1.0);  // must not touch the freed object
    EXPECT_FALSE(heard);
}

// Turns each listener callback into one line of text, so a test can compare the order, placement
// and result of all events in a single list.
struct Recorder : video_ads::Listener {
    std::vector<std::string> lines;
    void on_ready(const std::string& p) override { lines.push_back("ready " + p); }
    void on_error(const std::string& m) override { lines.push_back("error " + m); }
    void on_start(const std::string& p) override { lines.push_back("start " + p); }
    void on_finish(const std::string& p, video_ads::ShowResult r) override {
        lines.push_back(std::string("finish ") + p + " " + video_ads::show_result_name(r));
    }
};

TEST_F(AdNetworks, VideoNetworkReadiesPlacementsAndReloadsAfterAShow) {
    Recorder rec;
    video_ads::Advertisement::add_listener(&rec);
    EXPECT_FALSE(video_ads::Advertisement::is_ready());
    video_ads::Advertisement::initialize("1234", true);
    EXPECT_TRUE(video_ads::Advertisement::test_mode());
    seconds(1.0);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"ready video", "ready rewardedVideo"}));
    video_ads::Advertisement::show("rewardedVideo");
    EXPECT_FALSE(video_ads::Advertisement::is_ready("rewardedVideo"));
    // The first wait covers the 2 s show, the second the 0.5 s reload that follows it. The second
    // "ready rewardedVideo" therefore comes without any load call from the test, while the unshown
    // "video" placement reports ready only once.
    seconds(2.5);
    seconds(1.0);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"ready video", "ready rewardedVideo", "start rewardedVideo",
                                                   "finish rewardedVideo Finished", "ready rewardedVideo"}));
    // The listener is registered by address and the recorder is a local, so it must be removed
    // before the test returns.
    video_ads::Advertisement::remove_listener(&rec);
}

TEST_F(AdNetworks, VideoNetworkRefusesAnEmptyGameIdAndUnreadyShows) {
    Recorder rec;
    video_ads::Advertisement::add_listener(&rec);
    video_ads::Advertisement::initialize("", false);
    video_ads::Advertisement::show();
    world.run_frames(2);
    EXPECT_FALSE(video_ads::Advertisement::is_initialized());
    ASSERT_EQ(rec.lines.size(), 3u);
    // A search limited to position 0 is a prefix test: the line must begin with "error ", whatever
    // message follows. The last line shows that a refused show still ends in a finish event, so a
    // caller waiting for one is not left hanging.
    EXPECT_EQ(rec.lines[0].rfind("error ", 0), 0u);
    EXPECT_EQ(rec.lines[2], "finish video Failed");
    video_ads::Advertisement::remove_listener(&rec);
}

TEST_F(AdNetworks, SkippedVideoReportsSkipped) {
    Recorder rec;
    // Overrides the fixture's rate of 1, so the show runs its full time and still ends as skipped.
    sim().settings(Network::Video).watch_to_end_rate = 0.0f;
    video_ads::Advertisement::add_listener(&rec);
    video_ads::Advertisement::initialize("g", false);
    seconds(1.0);
    video_ads::Advertisement::show();
    seconds(3.0);
    EXPECT_NE(std::find(rec.lines.begin(), rec.lines.end(), "finish video Skipped"), rec.lines.end());
    video_ads::Advertisement::remove_listener(&rec);
}

TEST_F(AdNetworks, NativeAdCarriesItsAssets) {
    admob::AdLoader loader("native");
    std::shared_ptr<admob::NativeAd> got;
    // Copying the shared pointer keeps the ad alive after the event; the assertion below then
    // stops the test before an empty one is dereferenced.
    loader.OnNativeAdLoaded.add([&](const admob::NativeAdEventArgs& e) { got = e.nativeAd; });
    loader.LoadAd({});
    seconds(1.0);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->GetHeadlineText().empty());
    EXPECT_FALSE(got->GetIconTexture().empty());
    EXPECT_FALSE(got->GetCallToActionText().empty());
}

}  // namespace
