// The game as a phone starts it: the splash brings up the facade, the sequencer and the
// server client against a publisher server on loopback, the menus follow, and the Play
// button's analytics and ads go through the real facade, sequencer and network stand-in.

#include <string>

#include "ads/AdMobAds.h"
#include "ads/AdsLoader.h"
#include "ads/RandomAds.h"
#include "ads/RemoteValues.h"
#include "content/menu/ad_services.h"
#include "content/menu/menu_scenes.h"
#include "engine/platform/http.h"
#include "engine/platform/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/common/profile_keys.h"
#include "sdk/ads/ad_simulation.h"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/event_reporter.h"
#include "server/AdsLinker.h"
#include "server/CrossPromoLinker.h"
#include "server/CrossPromotion.h"
#include "tests/server/server_fixture.h"

namespace profile = game::profile;
namespace an = sdk::analytics;

namespace {

const char* kUserApp = R"({"UserApp":{"AdmobEnable":"true","AplovinEnable":"false","UnityEnable":"false",
  "AdmobAppID":"app-1","AdmobBannerID":"ban-1","AdmobInterstitialsID":"int-1","AdmobRewardedInterstitialsID":"ri-1",
  "AdmobRewardedID":"rv-1","AdmobNativeID":"nat-1","AdmobSquareBannerID":"sq-1","UnityID":"u-1","ApplovinID":"al-1",
  "TimeInterval":"60"}})";
const char* kAccount = R"({"Account":{"MoreGameLink":"https://more.example","PrivacyPolicy":"https://privacy.example"}})";
// Every second main-menu call reaches the sequencer; its first network is the Admob interstitial.
const char* kPlacement = R"({"Placement":{"mainMenuAds":"2","pauseMenuAds":"0","pauseHomeAds":"0",
  "pauseRestartAds":"0","gameOverScreeenAds":"0","gameOverHomeAds":"0","gameOverNextAds":"0","gameOverRestartAds":"0",
  "vipScreen":"0","IAP_ScreenCharacters":"0","IAP_ScreenLevels":"0","IAP_ScreenEverything":"0","Banner":"false",
  "squareBanner":"false","Native":"false","randomAds":"false",
  "adsSequence":"0,1,2,3,0,1,2,3,0,1,2,3,0,1,2,3,0,1,2,3,0,1,2,3,0,1,2,3,0,1,2,3,0,1,2,3"}})";

class AdServicesTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        engine::Prefs::install(store.get());
        engine::Application::set_platform("android");
        an::Analytics::reset();
        an::EventReporter::reset();
        http.server.Get("/api/GameInfo/getdata", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            serve_ad_configuration(r);
        });
        http.server.Get("/api/Account/GetDetail", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            r.set_content(kAccount, "application/json");
        });
        http.server.Get("/api/PlacementData/get", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            std::lock_guard<std::mutex> l(bodies);
            if (cut_placement) {
                std::string body = placement_body;
                r.set_content_provider(body.size(), "application/json",
                                       [body](size_t offset, size_t, httplib::DataSink& sink) {
                    return offset == 0 && sink.write(body.data(), body.size() / 2);
                });
                return;
            }
            r.set_content(placement_body, "application/json");
        });
        // A network that always fills, quickly.
        auto& admob = sdk::ads::AdSimulation::get().settings(sdk::ads::Network::Admob);
        admob.fill_rate = 1.0f;
        admob.min_load_seconds = admob.max_load_seconds = 0.05f;
        content::register_menu_scenes(world);
        for (int index : {2, 3})
            world.scenes().register_scene({"Mission" + std::to_string(index), index, [](const engine::Scene&) {}, {}});
        profile::set_int(profile::kMissionId, 3);  // a returning player: splash, then the menus
    }
    void TearDown() override {
        engine::Application::set_platform("linux");
        engine::Prefs::install(nullptr);
        an::Analytics::reset();
        an::EventReporter::reset();
        ServerFixture::TearDown();
    }

    // From the splash to the main menu, with the server's answers applied and an
    // interstitial loaded.
    void start_at_splash() {
        ASSERT_TRUE(world.scenes().load_scene_now("Splash"));
        ASSERT_TRUE(RemoteValues::Instance) << "the splash brings the facade";
        ASSERT_TRUE(run_until([] {
            AdsLoader* l = AdsLoader::instance.get();
            AdMobAds* a = AdMobAds::instance.get();
            return l && l->started() && RemoteValues::Instance && RemoteValues::Instance->enabled() && a &&
                   a->interstitial && a->interstitial->IsLoaded();
        }, 4000));
        ASSERT_TRUE(run_until([&] { return world.scenes().active_scene().name == "UI_Screen"; }, 4000));
        world.run_frames(2);
    }
    bool tap(const std::string& name) {
        for (auto& o : world.objects())
            if (!o->destroy_pending() && o->name() == name && o->active_in_hierarchy())
                if (auto* b = o->get_component<engine::Button>()) {
                    const std::string refused = world.system<engine::UiSystem>().finger_click(*b);
                    EXPECT_EQ(refused, "") << name;
                    run_for(2);
                    return refused.empty();
                }
        ADD_FAILURE() << "no active button " << name;
        return false;
    }
    bool facade_sent(const std::string& event_id) const {
        for (const auto& e : an::Analytics::events())
            if (e.category == "design" && e.json.find("\"" + event_id + "\"") != std::string::npos) return true;
        return false;
    }
    std::string data_file(const char* name) {
        return engine::DataFiles::folder().read_text(name).value_or("");
    }
    template <class T>
    std::size_t count() {
        return world.find_objects_of_type<T>(true).size();
    }

    // How the ad-configuration answer arrives.
    enum class Delivery { Whole, CutMidBody, StallAfterHeaders, OverTheCap };
    std::atomic<Delivery> delivery{Delivery::Whole};
    std::mutex bodies;
    std::string placement_body = kPlacement;
    std::string user_app_body = kUserApp;
    std::atomic<bool> hold_ad_configuration{false};
    std::atomic<bool> cut_placement{false};
    void serve_ad_configuration(httplib::Response& r) {
        for (int i = 0; i < 2000 && hold_ad_configuration; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::string body;
        {
            std::lock_guard<std::mutex> l(bodies);
            body = user_app_body;
        }
        switch (delivery.load()) {
            case Delivery::Whole: r.set_content(body, "application/json"); return;
            case Delivery::OverTheCap: r.set_content(body + std::string(8192, ' '), "application/json"); return;
            case Delivery::CutMidBody:
                r.set_content_provider(body.size(), "application/json",
                                       [body](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0) return false;  // half of it, then the connection closes
                    return sink.write(body.data(), body.size() / 2);
                });
                return;
            case Delivery::StallAfterHeaders:
                r.set_content_provider(body.size(), "application/json",
                                       [body](size_t, size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                    return sink.write(body.data(), body.size());
                });
                return;
        }
    }

    std::unique_ptr<engine::PreferenceStore> store = engine::PreferenceStore::in_memory();
};

}  // namespace

TEST_F(AdServicesTest, PlayFromTheMenusCountsReportsAndShowsAnInterstitialOnTheNthCall) {
    start_at_splash();
    // One set, carried over from the splash; the menus built none of their own.
    EXPECT_EQ(count<AdsLinker>(), 1u);
    EXPECT_EQ(count<AdsLoader>(), 1u);
    EXPECT_EQ(count<RemoteValues>(), 1u);
    EXPECT_EQ(count<CrossPromoLinker>(), 1u);
    EXPECT_EQ(count<CrossPromotion>(), 1u);
    RemoteValues* facade = RemoteValues::Instance.get();
    ASSERT_EQ(facade->param1, 2);
    EXPECT_EQ(facade->AdManager.get(), AdsLoader::instance.get());

    auto& sim = sdk::ads::AdSimulation::get();
    ASSERT_TRUE(tap("PlayBTN"));
    EXPECT_EQ(facade->mainMenu, 2);  // counted, not yet passed on
    EXPECT_FALSE(sim.screen_busy());
    EXPECT_TRUE(facade_sent("Play_Button"));
    EXPECT_NE(data_file(an::Analytics::kFileName).find("Play_Button"), std::string::npos);
    EXPECT_NE(data_file(an::EventReporter::kFileName).find("Play_Button"), std::string::npos);

    ASSERT_TRUE(tap("HeaderBackBTN"));
    ASSERT_TRUE(tap("PlayBTN"));
    EXPECT_EQ(facade->mainMenu, 1);
    EXPECT_EQ(AdsLoader::instance->MainMenu_Ads_Counter, 1);
    ASSERT_TRUE(sim.shown().has_value());
    EXPECT_EQ(sim.shown()->network, sdk::ads::Network::Admob);
    EXPECT_EQ(sim.shown()->format, "interstitial");
    EXPECT_EQ(sim.shown()->unit, "int-1");
    expect_key_never_logged();
}

TEST_F(AdServicesTest, RemovedAdsMakeNoFacadeCallButTheSecondServiceStillReports) {
    profile::set_int(profile::kPlayerIAPRemoveAds, 1);
    start_at_splash();
    RemoteValues* facade = RemoteValues::Instance.get();
    auto& sim = sdk::ads::AdSimulation::get();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(tap("PlayBTN"));
        ASSERT_TRUE(tap("HeaderBackBTN"));
    }
    EXPECT_EQ(facade->mainMenu, 1);
    EXPECT_FALSE(facade_sent("Play_Button"));
    EXPECT_FALSE(sim.screen_busy());
    EXPECT_EQ(an::EventReporter::sent(), (std::vector<std::string>{"Play_Button", "Play_Button"}));
    EXPECT_NE(data_file(an::EventReporter::kFileName).find("Play_Button"), std::string::npos);
}

TEST_F(AdServicesTest, StartingAtTheMenusBuildsTheSetOnceAndKeepsItAcrossLoads) {
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    run_for(3);
    ASSERT_TRUE(RemoteValues::Instance);
    RemoteValues* facade = RemoteValues::Instance.get();
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    run_for(3);
    EXPECT_EQ(RemoteValues::Instance.get(), facade);
    EXPECT_EQ(count<AdsLinker>(), 1u);
    EXPECT_EQ(count<AdsLoader>(), 1u);
    EXPECT_FALSE(content::ensure_ad_services());
    // The three answers were asked for once.
    ASSERT_TRUE(run_until([&] { return http.requests().size() >= 3; }));
    run_for(10);
    EXPECT_EQ(http.requests().size(), 3u);
}

// Without a placement answer the facade stays off, but the session's analytics events
// still reach the service's file.
TEST_F(AdServicesTest, EventsAreWrittenWhenThePlacementRequestFails) {
    cut_placement = true;
    ASSERT_TRUE(world.scenes().load_scene_now("Splash"));
    ASSERT_TRUE(run_until([&] { return cap.contains("get: Error: "); }, 3000));
    ASSERT_TRUE(run_until([&] { return world.scenes().active_scene().name == "UI_Screen"; }, 4000));
    run_for(2);
    ASSERT_FALSE(RemoteValues::Instance->enabled());
    ASSERT_TRUE(tap("PlayBTN"));
    EXPECT_NE(data_file(an::Analytics::kFileName).find("Play_Button"), std::string::npos);
    EXPECT_EQ(an::Analytics::waiting(), 0u);
}

// Timed ads: the placement answer switches them on, and the interval comes with the ad
// configuration, which may land later, say 0 or say nothing. No cycle may fire while there
// is no interval above 0; once one arrives, one attempt per interval.
TEST_F(AdServicesTest, TimedAdsWaitForAnIntervalAboveZero) {
    {
        std::lock_guard<std::mutex> l(bodies);
        const std::string off = "\"randomAds\":\"false\"";
        placement_body.replace(placement_body.find(off), off.size(), "\"randomAds\":\"true\"");
    }
    const struct {
        const char* name;
        std::string interval;  // the "TimeInterval" entry of the answer
        bool fires;
    } cases[] = {{"zero", "\"TimeInterval\":\"0\"", false},
                 {"missing", "\"NoTimeInterval\":\"3\"", false},
                 {"three", "\"TimeInterval\":\"3\"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> l(bodies);
            user_app_body = kUserApp;
            const std::string sixty = "\"TimeInterval\":\"60\"";
            user_app_body.replace(user_app_body.find(sixty), sixty.size(), c.interval);
        }
        hold_ad_configuration = true;  // the placement answer comes first
        cap.clear();
        ASSERT_TRUE(world.scenes().load_scene_now("Splash"));
        ASSERT_TRUE(run_until([] {
            auto* t = engine::find_object_of_type<RandomAds>(true);
            return t && t->started();
        }, 3000));
        run_for(120);
        EXPECT_EQ(cap.count("Time over MAte"), 0);
        EXPECT_EQ(cap.count("RandomAds: no interval yet"), 1);
        hold_ad_configuration = false;
        // LoadAds a second after the answer was applied, or the routine stopped at the interval.
        ASSERT_TRUE(run_until([&] {
            return (AdsLoader::instance && AdsLoader::instance->game_object()->active_self()) ||
                   cap.contains("\"TimeInterval\" is not a whole number");
        }, 3000));
        run_for(390);  // six and a half seconds of game time: one cycle of 3 s ends in there
        EXPECT_EQ(cap.count("Time over MAte"), c.fires ? 1 : 0);
        EXPECT_EQ(cap.count("RandomAds: no interval yet"), 1);
        // The next case starts from a fresh set.
        for (auto* l : world.find_objects_of_type<AdsLinker>(true)) engine::destroy(l->game_object());
        for (auto* l : world.find_objects_of_type<AdsLoader>(true)) engine::destroy(l->game_object());
        run_for(2);
    }
}

// An ad configuration that never arrives whole is a failure: the failure step schedules
// LoadAds, so the sequencer still starts (and later ads can show), and the cut body is
// never read as a model.
struct BrokenDelivery {
    const char* name;
    int delivery;  // AdServicesTest::Delivery
    const char* error_part;
};
class AdConfigurationBroken : public AdServicesTest, public ::testing::WithParamInterface<BrokenDelivery> {};

TEST_P(AdConfigurationBroken, TakesTheFailureStepAndTheSequencerStillStarts) {
    delivery = static_cast<Delivery>(GetParam().delivery);
    auto& options = world.system<engine::Http>().options();
    options.total_timeout_ms = 600;
    options.max_body_bytes = 4096;
    ASSERT_TRUE(world.scenes().load_scene_now("Splash"));
    ASSERT_TRUE(run_until([&] { return cap.contains(GetParam().error_part); }, 3000));
    EXPECT_FALSE(cap.contains("getdata: unreadable answer"));
    EXPECT_TRUE(run_until([] { return AdsLoader::instance && AdsLoader::instance->started(); }, 3000))
        << "LoadAds never ran";
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, AdConfigurationBroken,
    ::testing::Values(BrokenDelivery{"CutMidBody", 1, "getdata: Error: "},
                      BrokenDelivery{"StallAfterHeaders", 2, "getdata: Error: timed out"},
                      BrokenDelivery{"OverTheCap", 3, "getdata: Error: answer larger than the limit"}),
    [](const ::testing::TestParamInfo<BrokenDelivery>& i) { return std::string(i.param.name); });
