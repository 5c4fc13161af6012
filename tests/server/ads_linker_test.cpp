// The ad-configuration client against a publisher server on loopback.
#include "server/AdsLinker.h"

#include "ads/AdIds.h"
#include "ads/AdsLoader.h"
#include "ads/RandomAds.h"
#include "ads/RemoteValues.h"
#include "engine/core/game_object.h"
#include "server_fixture.h"

namespace {

// Flags and numbers are sent as strings, as in "TimeInterval":"65", which the client has to turn
// into the integer 65.
const char* kUserApp = R"({"userapp":{"AdmobEnable":"true","AplovinEnable":"false","UnityEnable":"true",
  "AdmobAppID":"app-1","AdmobBannerID":"ban-1","AdmobInterstitialsID":"int-1","AdmobRewardedInterstitialsID":"ri-1",
  "AdmobRewardedID":"rv-1","AdmobNativeID":"nat-1","AdmobSquareBannerID":"sq-1","UnityID":"u-1","ApplovinID":"al-1",
  "TimeInterval":"65"}})";
const char* kAccount = R"({"Account":{"MoreGameLink":"https://more.example","PrivacyPolicy":"https://privacy.example"}})";
// This is a printf format for placement(): its one %s takes the randomAds value, and any other
// percent sign added here would have to be doubled.
const char* kPlacement = R"({"Placement":{"mainMenuAds":"3","pauseMenuAds":"2","pauseHomeAds":"0","pauseRestartAds":"0",
  "gameOverScreeenAds":"1","gameOverHomeAds":"0","gameOverNextAds":"0","gameOverRestartAds":"4","vipScreen":"5",
  "IAP_ScreenCharacters":"6","IAP_ScreenLevels":"7","IAP_ScreenEverything":"8","Banner":"true","squareBanner":"false",
  "Native":"true","randomAds":"%s","adsSequence":"0,1,2,3"}})";

// A test calls serve() to set the three answers, then build() to create the components, and then
// runs frames. Nothing is requested until frames run, so addresses and fields can still be changed
// after build().
class AdsLinkerTest : public ServerFixture {
protected:
    void serve(std::string userapp, std::string account, std::string placement, int placement_status = 200) {
        // Makes a handler that owns copies of its body and status. The handlers run on the
        // server's thread after serve() has returned, so references to the parameters would
        // dangle.
        auto route = [this](std::string body, int status) {
            return [this, body, status](const httplib::Request& q, httplib::Response& r) {
                http.log_request(q);
                r.status = status;
                r.set_content(body, "application/json");
            };
        };
        http.server.Get("/api/GameInfo/getdata", route(userapp, 200));
        http.server.Get("/api/Account/GetDetail", route(account, 200));
        // Only the placement answer can be given another status; the other two routes answer 200
        // even when their body is bad.
        http.server.Get("/api/PlacementData/get", route(placement, placement_status));
    }
    static std::string placement(const char* random) {
        char buf[2048];
        // snprintf cuts off anything beyond the buffer, which would leave broken JSON, so the
        // template has to stay well under 2048 characters.
        snprintf(buf, sizeof buf, kPlacement, random);
        return buf;
    }
    // Everything the linker may switch on starts switched off, so a test can tell what the answers
    // changed. The linker is created last and gets its references before the first frame.
    void build() {
        ids = engine::GameObject::create("ids")->add_component<AdIds>();
        auto loader_go = engine::GameObject::create("loader");
        // The object's active flag and the component's enabled flag are separate switches, and the
        // tests check both, so both start off.
        loader_go->set_active(false);
        loader = loader_go->add_component<AdsLoader>();
        loader->set_enabled(false);
        auto rv = engine::GameObject::create("remote");
        remote = rv->add_component<RemoteValues>();
        remote->set_enabled(false);
        random = rv->add_component<RandomAds>();
        random->set_enabled(false);
        linker = engine::GameObject::create("linker")->add_component<AdsLinker>();
        linker->AdsScript = ids;
        linker->AdManager = loader;
        linker->RemoteScript = remote;
        linker->RandomSequence = random;
    }
    AdIds* ids = nullptr;
    AdsLoader* loader = nullptr;
    RemoteValues* remote = nullptr;
    RandomAds* random = nullptr;
    AdsLinker* linker = nullptr;
};

// The loader's object becoming active is the signal that the answers have been applied; all the
// other values are read after it.
TEST_F(AdsLinkerTest, TheThreeAnswersFillTheAdComponentsAndSwitchThemOn) {
    serve(kUserApp, kAccount, placement("false"));
    build();
    ASSERT_TRUE(run_until([&] { return loader->game_object()->active_self(); }));
    EXPECT_EQ(ids->AdmobAppId, "app-1");
    EXPECT_EQ(ids->AdmobRewardedVideoId, "rv-1");
    EXPECT_EQ(ids->AdmobSquareBanner, "sq-1");
    EXPECT_EQ(ids->AppLovinAdId, "al-1");
    EXPECT_EQ(loader->AdmobStatus.value_or(""), "true");
    EXPECT_EQ(loader->UnityStatus.value_or(""), "true");
    // Parsed from the string "65".
    EXPECT_EQ(remote->RandomTime, 65);
    EXPECT_EQ(remote->RateusLink.value_or(""), "https://more.example");
    EXPECT_EQ(remote->PrivacyPolicyLink.value_or(""), "https://privacy.example");
    // param1 comes from mainMenuAds, "3", and param8 from gameOverRestartAds, "4". No other
    // placement has either value, so a swapped field would be noticed.
    EXPECT_EQ(remote->param1, 3);
    EXPECT_EQ(remote->param8, 4);
    EXPECT_EQ(remote->IAP_Everything, 8);
    EXPECT_EQ(remote->VipScreen, 5);
    EXPECT_EQ(loader->RemoteSettingSequence.value_or(""), "0,1,2,3");
    EXPECT_TRUE(remote->enabled());
    EXPECT_TRUE(loader->enabled());
    // With randomAds "false" the loader runs and the random timer stays off; the next test covers
    // the opposite choice.
    EXPECT_FALSE(random->enabled());
    // The requests carry the package id and the key under the keys the server expects.
    auto seen = http.requests();
    // One request for each of the three routes, with no repeats.
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& q : seen) EXPECT_EQ(q.get_param_value("key"), kKey) << q.path;
    // The two routes spell the package parameter differently, "BundelId" and "bundleId", and each
    // request must use the spelling of its own route.
    for (const auto& q : seen) {
        if (q.path == "/api/GameInfo/getdata") {
            EXPECT_TRUE(q.has_param("BundelId"));
        } else if (q.path == "/api/PlacementData/get") {
            EXPECT_TRUE(q.has_param("bundleId"));
        }
    }
    EXPECT_TRUE(cap.contains("Success"));
    expect_key_never_logged();
}

TEST_F(AdsLinkerTest, RandomAdsTrueEnablesTheTimerInsteadOfTheSequencer) {
    serve(kUserApp, kAccount, placement("true"));
    build();
    ASSERT_TRUE(run_until([&] { return random->enabled(); }));
    // Extra frames give the loader a chance to be enabled wrongly before its flag is checked.
    run_for(10);
    EXPECT_FALSE(loader->enabled());
    EXPECT_TRUE(remote->enabled());
}

// Each routine fails in its own way, and the log has to name each failure. The ad configuration
// also arrives under "UserApp" instead of "userapp", and its app id must still be stored.
TEST_F(AdsLinkerTest, BadAnswersAreLoggedAndStopOnlyTheirOwnRoutine) {
    // Ad configuration without "TimeInterval", a 500 with an HTML page for placements,
    // an account answer that is not JSON.
    serve(R"({"UserApp":{"AdmobAppID":"app-2","AdmobEnable":"true"}})", "<html>oops", "<h1>Internal error</h1>", 500);
    build();
    // A fixed number of frames, because the test checks that things do not happen and so has no
    // condition to wait for.
    run_for(150);
    EXPECT_EQ(ids->AdmobAppId, "app-2");  // stored before the failing parse
    EXPECT_FALSE(loader->game_object()->active_self());  // LoadAds never scheduled
    EXPECT_FALSE(remote->enabled());
    EXPECT_FALSE(loader->enabled());
    EXPECT_TRUE(cap.contains("TimeInterval"));
    EXPECT_TRUE(cap.contains("get: HTTP 500"));
    EXPECT_TRUE(cap.contains("GetDetail: unreadable answer"));
    // The last good model survives answers that were not models.
    ASSERT_TRUE(Root::Instance->UserApp);
    expect_key_never_logged();
}

// No routes are served. A failed connection still has to activate and enable the loader, whereas
// the incomplete configuration in the test above leaves it off.
TEST_F(AdsLinkerTest, UnreachableServerStillStartsTheSequencer) {
    build();
    // Set after build() but before the first frame, so the requests already go to this address.
    PublisherConfig::set_base_url("http://127.0.0.1:1");  // nothing listens there
    ASSERT_TRUE(run_until([&] { return loader->game_object()->active_self() && loader->enabled(); }));
    EXPECT_FALSE(remote->enabled());
    EXPECT_TRUE(cap.contains("getdata: Error: "));
    expect_key_never_logged();
}

}  // namespace

// The second linker is made while the first exists. It must disappear without sending its own
// requests, so the count stays at three instead of rising to six.
TEST_F(AdsLinkerTest, ALaterClientDropsItselfAndAsksNothing) {
    serve(kUserApp, kAccount, placement("false"));
    build();
    auto* second = engine::GameObject::create("linker2")->add_component<AdsLinker>();
    second->AdManager = loader;
    second->RemoteScript = remote;
    ASSERT_TRUE(run_until([&] { return loader->game_object()->active_self(); }));
    // Leaves time for a late request from the second linker to show up in the count.
    run_for(10);
    EXPECT_EQ(world.find_objects_of_type<AdsLinker>(true).size(), 1u);
    EXPECT_EQ(http.requests().size(), 3u);
}
