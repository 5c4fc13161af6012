// The sequencer: parsing of the server's sequence string, the rotating start position,
// the fall-through over up to three networks, and the gates ("Purchasing", the Admob
// switch, the platform).

#include "ads_fixture.h"

namespace profile = game::profile;

namespace {

// The tests build the ad objects through the fixture, call a placement on the loader and judge the
// result by the format on screen, the banner views, the log and the placement counters. Network
// settings must be in place before build(), which also runs the first loads; profile flags and the
// platform can change afterwards. Between two firings settle() has to run, so that the ad on
// screen ends and the next one loads. The last test slips a recording store between the profile
// and the fixture's store to see how writes are grouped.
class Sequencer : public AdsFixture {};

// The 36 codes are dealt out four at a time. The second group, 1,2,0,3, goes to the pause menu,
// and the ninth, 0,2,1,3, to the game-over start screen. Pause restart comes before pause home, so
// the order of the groups is part of the contract with the server.
TEST_F(Sequencer, ReferenceStringFillsTheNinePlacementsInLayoutOrder) {
    build();
    using V = std::vector<int>;
    EXPECT_EQ(loader->MainMenuSequence, (V{0, 1, 2, 3}));
    EXPECT_EQ(loader->PauseMenuSequence, (V{1, 2, 0, 3}));
    EXPECT_EQ(loader->PauseRestartSequence, (V{0, 1, 2, 3}));
    EXPECT_EQ(loader->PauseHomeSequence, (V{2, 0, 1, 3}));
    EXPECT_EQ(loader->GameOverHomeSequence, (V{2, 1, 0, 3}));
    EXPECT_EQ(loader->GameOverNextSequence, (V{0, 1, 2, 3}));
    EXPECT_EQ(loader->GameOverRestartSequence, (V{2, 0, 1, 3}));
    EXPECT_EQ(loader->FreeCashSequence, (V{0, 1, 2, 3}));
    EXPECT_EQ(loader->GameOverStartSequence, (V{0, 2, 1, 3}));
    EXPECT_EQ(loader->intSequence.size(), 36u);
    EXPECT_TRUE(log.contains("Ads Loader Activated"));
    EXPECT_EQ(engine::Application::screen_sleep_timeout(), engine::kScreenNeverSleep);
}

TEST_F(Sequencer, ParsingEdgeCases) {
    using V = std::vector<int>;
    struct Case {
        // Null and text are different inputs here, so the case needs an optional and not an empty
        // string.
        std::optional<std::string> text;
        V main, last;
        // Tells whether start-up got past the parsing, since the location service is asked for
        // only after a complete parse.
        bool location_started;
    };
    // In the third row the fifth code, 2, is still read before the x, but the last placement is
    // never reached and keeps its zeros.
    const Case cases[] = {
        // 40 codes: the last four go to no placement.
        {std::string(kReference) + ",3,3,3,3", {0, 1, 2, 3}, {0, 2, 1, 3}, true},
        // Blanks around codes are fine.
        {" 3 , 2,1 ,0", {3, 2, 1, 0}, {0, 0, 0, 0}, true},
        // A bad piece stops parsing there; earlier placements keep their codes.
        {"1,1,1,1,2,x,2,2", {1, 1, 1, 1}, {0, 0, 0, 0}, false},
        // No string at all: everything stays 0 and the start-up ends early.
        {std::nullopt, {0, 0, 0, 0}, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        bool located = false;
        // The hook is static and holds a reference to this pass's local flag, so it is replaced on
        // each pass and cleared after the loop.
        AdsLoader::start_location_service = [&] { located = true; };
        // build() assigns the reference string first; the override works because configure runs
        // before the batch ends and the components start.
        build([&] { loader->RemoteSettingSequence = c.text; });
        EXPECT_EQ(loader->MainMenuSequence, c.main) << c.text.value_or("null");
        EXPECT_EQ(loader->GameOverStartSequence, c.last) << c.text.value_or("null");
        EXPECT_EQ(located, c.location_started) << c.text.value_or("null");
        // Only one sequencer may live at a time. Without this the next build's loader would find
        // the old one in place and remove itself.
        world.destroy_immediate(root);
    }
    AdsLoader::start_location_service = nullptr;
    EXPECT_TRUE(log.contains("sequence got from remote setting: "));
}

TEST_F(Sequencer, MainMenuRotatesThroughTheFourNetworks) {
    build();
    std::vector<std::string> formats;
    // Counter 0 starts at code 0, counter 1 at code 1 and so on; the fifth firing wraps round to
    // the interstitial.
    for (int firing = 0; firing < 5; ++firing) {
        loader->MainMenu_Ads();
        formats.push_back(on_screen());
        // The default 1.5 s covers the 1 s show and the 0.25 s reload; a shorter wait could leave
        // the next placement without a loaded ad.
        settle();
    }
    EXPECT_EQ(formats, (std::vector<std::string>{"interstitial", "rewarded_interstitial", "rewarded", "video",
                                                 "interstitial"}));
    // The debug text keeps older lines: by the fifth firing the counter has already moved on from
    // 3.
    EXPECT_NE(debug_text().find("MainMenu_Ads counter: 3"), std::string::npos);
}

TEST_F(Sequencer, NoAdmobFillFallsThroughToTheVideoNetwork) {
    // Set before build(), because the first loads start in there. The video network keeps its full
    // fill rate.
    sim().settings(sdk::ads::Network::Admob).fill_rate = 0.0f;
    build();
    EXPECT_TRUE(log.contains("HandleInterstitialFailedToLoad event received with message: No fill."));
    // Counter 0 tries positions 0, 1, 2: all Admob, nothing to show.
    log.clear();
    loader->MainMenu_Ads();
    EXPECT_TRUE(log.contains("No Ad"));
    EXPECT_EQ(on_screen(), "");
    // Counter 1 tries 1, 2, 3: the video network has its ad.
    log.clear();
    // The first call moved the counter although it showed nothing, which is why this one starts at
    // position 1.
    loader->MainMenu_Ads();
    EXPECT_FALSE(log.contains("No Ad"));
    EXPECT_EQ(on_screen(), "video");
    EXPECT_NE(debug_text().find("Admob interstitial not available yet."), std::string::npos);
}

TEST_F(Sequencer, VideoRunnerWalksBackwardsFromPositionThree) {
    // Only position 1 holds a real network; position 0 is an Admob code that the
    // interstitial order (3, 0, 1) would reach first.
    std::string text;
    // Twenty-four zeros fill the first six placements, so the four codes that follow land in the
    // seventh, game-over restart.
    for (int i = 0; i < 24; ++i) text += "0,";
    build([&] { loader->RemoteSettingSequence = text + "0,3,9,9"; });
    EXPECT_EQ(loader->GameOverRestartSequence, (std::vector<int>{0, 3, 9, 9}));
    // Starting from 3, the backward walk meets 9, 9 and then 3 at position 1, which is the video
    // network. The format must be the rewarded video, not the plain one.
    loader->GameOver_RestartAds_Counter = 3;
    loader->GameOver_RestartAds();
    EXPECT_EQ(on_screen(), "rewarded_video");
    EXPECT_EQ(loader->GameOver_RestartAds_Counter, 0);
}

TEST_F(Sequencer, PurchasingSilencesPlacementsButNotRewardedVideos) {
    build();
    // Set after start-up, so the placements have to read the flag at the time of the call.
    profile::set_int(profile::kPurchasing, 1);
    loader->MainMenu_Ads();
    loader->GameOver_HomeAds();
    EXPECT_EQ(on_screen(), "");
    // The purchase gate comes before the counter and the debug line, so a silenced call leaves no
    // trace in either.
    EXPECT_EQ(loader->MainMenu_Ads_Counter, 0);
    EXPECT_EQ(debug_text().find("counter"), std::string::npos);
    loader->ShowBanner_Bottom();
    EXPECT_FALSE(admob->bannerView->IsVisible());
    loader->FreeCash();
    EXPECT_EQ(on_screen(), "rewarded");
    EXPECT_EQ(profile::get_string(profile::kIsFreeCash), "Yes");
}

TEST_F(Sequencer, AdmobSwitchIsLowerCaseOnly) {
    // The video network is switched off too; otherwise the fall-through would show its ad and hide
    // the effect of the Admob switch.
    build([&] {
        loader->AdmobStatus = "True";
        loader->UnityStatus = "false";
    });
    loader->MainMenu_Ads();
    EXPECT_EQ(on_screen(), "");
    EXPECT_TRUE(log.contains("No Ad"));
    loader->ShowBanner_Top();
    loader->ShowSquareBanner();
    loader->ShowNative();
    // Half a second is twice the load time, so an ad or panel wrongly asked for would have
    // appeared by now.
    world.run_frames(30);
    EXPECT_FALSE(admob->bannerView->IsVisible());
    EXPECT_FALSE(admob->bannerView2->IsVisible());
    EXPECT_FALSE(panel->active_self());
}

TEST_F(Sequencer, DesktopPlatformAsksForNothing) {
    build();
    engine::Application::set_platform("linux");
    // Start-up on the phone platform has already loaded ads, so the check is that this number does
    // not grow.
    const int loads = sim().loads_started(sdk::ads::Network::Admob);
    loader->MainMenu_Ads();
    loader->FreeCash();
    loader->ShowBanner_Top();
    EXPECT_EQ(on_screen(), "");
    EXPECT_EQ(loader->MainMenu_Ads_Counter, 0);
    EXPECT_EQ(loader->FreeCash_Counter, 0);
    EXPECT_FALSE(admob->bannerView->IsVisible());
    EXPECT_EQ(sim().loads_started(sdk::ads::Network::Admob), loads);
}

TEST_F(Sequencer, NativeAdPanelShowsAtOnceAndFillsWhenTheAdArrives) {
    build();
    loader->ShowNative();
    EXPECT_TRUE(panel->active_self());
    EXPECT_TRUE(log.contains("Adloader Native Call"));
    // The load was only just asked for; the headline stays empty until the ad arrives 0.25 s
    // later.
    EXPECT_TRUE(headline->text.empty());
    world.run_frames(30);
    EXPECT_TRUE(log.contains("Unified native ad loaded."));
    EXPECT_TRUE(log.contains("Native Loaded Update"));
    EXPECT_FALSE(headline->text.empty());
    EXPECT_EQ(native->adNative->registered_views(), 1);  // only the headline view exists here
    loader->HideNative();
    EXPECT_FALSE(panel->active_self());
}

TEST_F(Sequencer, OnlyTheFirstSequencerSurvives) {
    build();
    // A Ref turns false once its object is destroyed, whereas a raw pointer would dangle after the
    // newcomer removes itself.
    engine::Ref<engine::GameObject> second = engine::GameObject::create("Second");
    second->add_component<AdsLoader>();
    world.run_frames(2);
    EXPECT_EQ(AdsLoader::instance.get(), loader);
    EXPECT_FALSE(second);  // the newcomer removed itself
}

}  // namespace

namespace {

// Passes every call to the fixture's store and notes each write made outside a
// transaction, and how many outermost transactions were opened.
class WriteRecorder final : public engine::PreferenceStore {
public:
    explicit WriteRecorder(engine::PreferenceStore& s) : s_(s) {}
    int loose_writes = 0, transactions = 0;

    int get_int(std::string_view k, int d) override { return s_.get_int(k, d); }
    float get_float(std::string_view k, float d) override { return s_.get_float(k, d); }
    std::string get_string(std::string_view k, std::string_view d) override { return s_.get_string(k, d); }
    void set_int(std::string_view k, int v) override { note(), s_.set_int(k, v); }
    void set_float(std::string_view k, float v) override { note(), s_.set_float(k, v); }
    void set_string(std::string_view k, std::string_view v) override { note(), s_.set_string(k, v); }
    bool has_key(std::string_view k) override { return s_.has_key(k); }
    std::optional<engine::PrefKind> kind_of(std::string_view k) override { return s_.kind_of(k); }
    std::vector<engine::PrefEntry> entries() override { return s_.entries(); }
    std::filesystem::path file() const override { return s_.file(); }
    void begin_transaction() override {
        // Only the step from depth 0 to 1 counts, so transactions nested in an outer one add
        // nothing.
        if (depth_++ == 0) ++transactions;
        s_.begin_transaction();
    }
    // The comma lowers the depth first and then returns the result of the store's own commit.
    bool commit_transaction() override { return --depth_, s_.commit_transaction(); }
    void rollback_transaction() override { --depth_, s_.rollback_transaction(); }

private:
    // Called before each write is passed on; a write at depth 0 has no transaction around it.
    void note() { loose_writes += depth_ == 0 ? 1 : 0; }
    // Not owned: the wrapped store must outlive the recorder.
    engine::PreferenceStore& s_;
    int depth_ = 0;
};

}  // namespace

// Asking for free cash sets two flags and paying it clears them with the earning: each of
// these is one transaction, so a kill in between can neither pay twice nor lose the ask.
TEST_F(Sequencer, FreeCashAskAndRewardAreOneTransactionEach) {
    build();
    WriteRecorder rec(*store);
    // Installed after build(), so that writes made during start-up are not counted.
    engine::Prefs::install(&rec);
    loader->FreeCash();
    EXPECT_EQ(rec.loose_writes, 0);
    EXPECT_EQ(rec.transactions, 1);
    EXPECT_EQ(profile::get_int(profile::kFreeCash), 1);

    rec.transactions = 0;
    profile::set_int(profile::kTotalEarning, 100);
    profile::set_int(profile::kDoubleDailyReward, 1);
    // The two set-up writes above are made outside a transaction, so the count is cleared after
    // them.
    rec.loose_writes = 0;
    reward->GiveReward();
    EXPECT_EQ(rec.loose_writes, 0);
    EXPECT_EQ(rec.transactions, 1);
    EXPECT_EQ(profile::get_int(profile::kFreeCash), 0);
    EXPECT_EQ(profile::get_int(profile::kDoubleDailyReward), 0);
    // The double flag was set, so the reward is added twice to the 100 already earned.
    EXPECT_EQ(profile::get_int(profile::kTotalEarning), 100 + 2 * OnRewardedComplete::kRewardAmount);
    // The recorder dies with this test body, before TearDown runs, so the fixture's store goes
    // back in first.
    engine::Prefs::install(store.get());
}
