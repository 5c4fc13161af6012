// Cross-promotion cache, statistics reports and the country lookup, against loopback.
#include "engine/core/game_object.h"
#include "engine/platform/device.h"
#include "engine/platform/system.h"
#include "sdk/geo/location_service.h"
#include "server/CrossPromoLinker.h"
#include "server/CrossPromotion.h"
#include "server/LocationScript.h"
#include "server/ReverseGeocoder.h"
#include "server_fixture.h"

namespace {

// Builds a descriptor with the given version and number of games. descriptor(3, 1) has one game
// titled "Game 0" with the id "com.other.0" and the icon "ICON/icon0"; the "ICON/" part is a
// placeholder that the /desc handler replaces.
std::string descriptor(int version, int apps) {
    std::string s = "{\"Version\":" + std::to_string(version) + ",\"AppsList-Android\":[";
    for (int i = 0; i < apps; ++i)
        s += std::string(i ? "," : "") + "{\"AppTitle\":\"Game " + std::to_string(i) +
             "\",\"VideoURL\":\"-\",\"IconURL\":\"ICON/icon" + std::to_string(i) +
             "\",\"LoadingImageURL\":\"-\",\"Id\":\"com.other." + std::to_string(i) + "\"}";
    return s + "]}";
}

class CrossPromoTest : public ServerFixture {
protected:
    // The base SetUp runs first because it prepares the data folder and the configuration that the
    // components use.
    void SetUp() override {
        ServerFixture::SetUp();
        http.server.Get("/desc", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            // The text is copied when the request arrives, so a test can publish another version
            // by assigning desc. It is read on the server's thread without a lock, so assign it
            // before creating the component that will ask for it.
            std::string d = desc;
            // The port is known only at run time, so each "ICON/" becomes the server's own
            // address: "ICON/icon2" turns into a link to /icon2. The loop ends because the
            // replacement doesn't contain "ICON/".
            for (std::size_t p; (p = d.find("ICON/")) != std::string::npos;) d.replace(p, 5, http.url("/"));
            r.set_content(d, "application/json");
        });
        http.server.Get(R"(/icon(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            // The number from the path goes into the body, so a cached file shows which icon it
            // was filled from.
            r.set_content("icon-bytes-" + std::string(q.matches[1]), "image/png");
        });
    }
    CrossPromotion* make() {
        auto* cp = engine::GameObject::create("cp")->add_component<CrossPromotion>();
        // Set after the component is created but before any frame runs, which is early enough; one
        // test replaces it again in the same way.
        cp->configFileUrl = http.url("/desc");
        return cp;
    }
    int icon_requests() {
        int n = 0;
        // rfind with position 0 matches only at the start of the path, and each match adds 1. The
        // request list is never cleared, so the count covers the whole test.
        for (auto& q : http.requests()) n += q.path.rfind("/icon", 0) == 0;
        return n;
    }
    std::string desc;
};

// Four runs share one data folder: a first download, the same version again, an unreachable
// server, and a newer version. Each component is destroyed before the next is made, so what
// carries over is the cache on disk.
TEST_F(CrossPromoTest, CacheIsWrittenReusedAndReplacedOnANewVersion) {
    auto& folder = engine::DataFiles::folder();
    desc = descriptor(3, 3);
    auto* cp = make();
    // Icon 2 is the last of the three, so its file is used as the sign that the download has
    // finished.
    bool got = run_until([&] { return folder.exists("CPIcon_2.png"); });
    // Copies the captured log into the test output before the assertion below ends the test.
    if (!got)
        for (auto& l : cap.lines()) ADD_FAILURE() << l.text;
    ASSERT_TRUE(got);
    EXPECT_NE(folder.read_text("GeneralCrossPromotion.json").value_or("").find("\"Version\":3"), std::string::npos);
    EXPECT_EQ(folder.read_text("CPIcon_0.png").value_or(""), "icon-bytes-0");
    EXPECT_TRUE(cap.contains("SelfCrossPromo: First time file load"));
    EXPECT_EQ(icon_requests(), 3);
    engine::destroy(cp->game_object());
    run_for(2);

    // Same version: nothing rewritten or fetched again.
    cap.clear();
    // The write time is taken before the second run; if it is unchanged afterwards, the descriptor
    // was not rewritten, even with identical text.
    auto before = std::filesystem::last_write_time(folder.file("GeneralCrossPromotion.json"));
    make();
    ASSERT_TRUE(run_until([&] { return cap.contains("SelfCrossPromo: Downloaded version is not new."); }));
    run_for(20);
    // Still the three requests of the first run, so no icon was fetched twice.
    EXPECT_EQ(icon_requests(), 3);
    EXPECT_EQ(std::filesystem::last_write_time(folder.file("GeneralCrossPromotion.json")), before);
    engine::destroy(CrossPromotion::instance->game_object());
    run_for(2);

    // Offline with a cache: the cached descriptor is read, the failed download logged.
    cap.clear();
    auto* off = make();
    off->configFileUrl = "http://127.0.0.1:1/desc";
    ASSERT_TRUE(run_until([&] { return cap.contains("DownloadJsonDescriptor: WWW error"); }));
    // The download failed, so this descriptor can only have come from the cache.
    ASSERT_TRUE(off->_currentDesc);
    EXPECT_EQ(off->_currentDesc->Version, 3);
    EXPECT_TRUE(folder.exists("CPIcon_1.png"));
    engine::destroy(off->game_object());
    run_for(2);

    // Version 4 with one app: old media are deleted and everything fetched again.
    desc = descriptor(4, 1);
    auto* v4 = make();
    // Four is the three icons of the first run plus the one of version 4. The file alone would
    // prove nothing, since an old CPIcon_0.png may still be there.
    ASSERT_TRUE(run_until([&] { return icon_requests() == 4 && folder.exists("CPIcon_0.png"); }));
    run_for(10);
    EXPECT_FALSE(folder.exists("CPIcon_1.png"));
    EXPECT_FALSE(folder.exists("CPIcon_2.png"));
    EXPECT_EQ(v4->_currentDesc->Version, 4);
    EXPECT_NE(folder.read_text("GeneralCrossPromotion.json").value_or("").find("\"Version\":4"), std::string::npos);
}

// The cached descriptor is cut off in the middle of a key and the downloaded one has a string as
// its version. Both must be reported in the log without stopping the game.
TEST_F(CrossPromoTest, CorruptCacheAndBadDescriptorsAreSurvived) {
    auto& folder = engine::DataFiles::folder();
    ASSERT_TRUE(folder.write_text("GeneralCrossPromotion.json", "{\"Version\": 3, \"AppsList-And"));
    desc = "{\"Version\":\"x\"}";
    make();
    ASSERT_TRUE(run_until([&] { return cap.contains("SelfCrossPromo: Error parsing downloaded descriptor file"); }));
    EXPECT_TRUE(cap.contains("cached descriptor unreadable"));

    // This component never gets a configFileUrl, so it must log the missing link and hide its
    // panel.
    auto* empty = engine::GameObject::create("cp2")->add_component<CrossPromotion>();
    auto* panel = engine::GameObject::create("panel");
    empty->HomeCrossPromotionGameObject = panel;
    run_for(20);
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(cap.contains("No or invalid cross promotion link, disabling cross promotions."));
}

// What a descriptor may be: a version that fits an int (one past it would wrap and read as
// older than the cache), at most the games the cache has room for, within size and depth.
TEST(CrossPromoDescriptorParse, VersionGamesSizeAndDepthAreBounded) {
    // 2147483647 is the largest int and is accepted. 4294967297 would wrap to 1 and
    // 18446744073709551615 to -1, so both are refused. Too many games are cut to kMaxGames, while
    // 40 nested arrays or kMaxBytes of extra spaces refuse the whole text, although the spaces are
    // valid JSON.
    const struct {
        std::string json;
        int apps;  // -1: refused
    } cases[] = {
        {descriptor(2147483647, 1), 1},
        {"{\"Version\":4294967297,\"AppsList-Android\":[]}", -1},
        {"{\"Version\":18446744073709551615,\"AppsList-Android\":[]}", -1},
        {"{\"Version\":1.5,\"AppsList-Android\":[]}", -1},
        {descriptor(1, 40), CrossPromoDescriptor::kMaxGames},
        {"{\"Version\":1,\"AppsList-Android\":[" + std::string(40, '[') + std::string(40, ']') + "]}", -1},
        {descriptor(1, 1).insert(1, std::string(CrossPromoDescriptor::kMaxBytes, ' ')), -1},
    };
    for (const auto& c : cases) {
        auto d = CrossPromotion::parseResponse(c.json);
        // Only the first 80 characters are shown on failure, because one case is longer than
        // kMaxBytes.
        EXPECT_EQ(d ? d->AppsCount : -1, c.apps) << c.json.substr(0, 80);
    }
}

TEST_F(CrossPromoTest, ImpressionsAndClicksCarryTheQueryValuesButNeverLogTheKey) {
    http.server.Get("/api/VideoStats/get", [this](const httplib::Request& q, httplib::Response& r) {
        http.log_request(q);
        r.set_content("{}", "application/json");
    });
    http.server.Get("/api/MoreGameLink/get", [this](const httplib::Request& q, httplib::Response& r) {
        http.log_request(q);
        r.set_content(R"({"AppList":[{"CustomName":"Zed Run","GameLinkURL":"com.z","SkipVideoURL":true}]})", "application/json");
    });
    sdk::geo::LocationService::set_source(sdk::geo::LocationService::Source{});  // fails at once
    auto* cpgo = engine::GameObject::create("Cp");
    // Starts inactive, so its activation shows that the linker has received the game list.
    cpgo->set_active(false);
    auto* linker = engine::GameObject::create("linker")->add_component<CrossPromoLinker>();
    linker->Cp = cpgo;
    ASSERT_TRUE(run_until([&] { return cpgo->active_self(); }));
    ASSERT_TRUE(Root::Instance->AppList);
    // The location lookup fails in this test, so the country is set by hand before the two reports
    // are sent.
    linker->CpCountry = "Germany";
    // The name contains "&" and spaces, which would break up the query if they weren't encoded.
    // The server must decode exactly the same name.
    linker->PostCpAnalyticsImpression("Zed & Run");
    linker->PostCpAnalyticsClick("Zed Run");
    // One request for the game list and two reports.
    ASSERT_TRUE(run_until([&] { return http.requests().size() >= 3; }));
    run_for(5);
    std::vector<httplib::Request> stats;
    for (auto& q : http.requests())
        if (q.path == "/api/VideoStats/get") stats.push_back(q);
    ASSERT_EQ(stats.size(), 2u);
    for (auto& q : stats) {
        EXPECT_EQ(q.get_param_value("key"), kKey);
        EXPECT_EQ(q.get_param_value("bundleId"), engine::Application::package_id());
        EXPECT_EQ(q.get_param_value("countryName"), "Germany");
        // The spaces around the key are part of the parameter name the server receives; trimming
        // them here would look up a different parameter.
        EXPECT_EQ(q.get_param_value(" deviceId "), engine::Device::name());
        EXPECT_EQ(q.get_param_value(" deviceModel "), engine::Device::model());
        // The two reports may arrive in either order, so each one's Click value decides which name
        // and Impression value to expect.
        bool click = q.get_param_value("Click") == "1";
        EXPECT_EQ(q.get_param_value("Impression"), click ? "0" : "1");
        EXPECT_EQ(q.get_param_value("gameName"), click ? "Zed Run" : "Zed & Run");
    }
    EXPECT_TRUE(cap.contains("Country name : Germany"));
    EXPECT_TRUE(cap.contains("Unable to determine device location"));
    expect_key_never_logged();
    // The location source is static and would otherwise carry over into the next test.
    sdk::geo::LocationService::set_source(std::nullopt);
}

TEST_F(CrossPromoTest, LocationFixResolvesTheCountryAndSilenceTimesOut) {
    world.begin_batch();  // the geocoder builds its service when created, from the data set here
    auto* locgo = engine::GameObject::create("loc");
    auto* geo = locgo->add_component<ReverseGeocoder>();
    geo->_countriesJson = ReverseGeocoder::ShippedCountries();
    geo->_statesJson = ReverseGeocoder::ShippedStates();
    auto* loc = locgo->add_component<LocationScript>();
    // The script stays disabled and is handed to the linker through LocRef; its text must be
    // filled in all the same.
    loc->set_enabled(false);
    world.end_batch();
    sdk::geo::LocationService::Source fix;
    fix.kind = sdk::geo::LocationService::Source::Kind::Fix;
    fix.fix.latitude = 30.27;
    fix.fix.longitude = -97.74;
    fix.wait_polls = 2;
    sdk::geo::LocationService::set_source(fix);
    auto* linker = engine::GameObject::create("linker")->add_component<CrossPromoLinker>();
    linker->LocRef = loc;
    // No server can be reached, so the country has to come from the location fix.
    PublisherConfig::set_base_url("http://127.0.0.1:1");
    bool got = run_until([&] { return !linker->CpCountry.empty(); }, 400);
    if (!got)
        for (auto& l : cap.lines()) ADD_FAILURE() << l.text;
    ASSERT_TRUE(got);
    EXPECT_EQ(linker->CpCountry, "United States of America");
    EXPECT_EQ(loc->_textOutput, "Country: 'United States of America'\nState: 'Texas'");
    EXPECT_TRUE(cap.contains("Country Parsed : United States of America"));

    // At sea: both names empty.
    world.begin_batch();
    auto* sea = engine::GameObject::create("sea");
    auto* g2 = sea->add_component<ReverseGeocoder>();
    // Only the countries are given here, so the state would be empty anywhere; the point in the
    // Atlantic is what makes the country empty too.
    g2->_countriesJson = ReverseGeocoder::ShippedCountries();
    sea->add_component<LocationScript>()->_inputLatitude = "30";
    sea->get_component<LocationScript>()->_inputLongitude = "-30";
    world.end_batch();
    run_for(2);
    EXPECT_EQ(sea->get_component<LocationScript>()->_textOutput, "Country: ''\nState: ''");
    // The linker was never pointed at this object, yet its country changes from the earlier name
    // to empty: a lookup by another LocationScript overwrites it as well.
    EXPECT_EQ(linker->CpCountry, "");

    // No answer within 20 waits.
    cap.clear();
    sdk::geo::LocationService::Source silent;
    silent.kind = sdk::geo::LocationService::Source::Kind::Silent;
    sdk::geo::LocationService::set_source(silent);
    // The linker has already finished its own lookup, so the routine is started again by hand for
    // the silent source.
    linker->start_coroutine(linker->GetLocation());
    // 1500 frames leave room for 75 frames per wait over the 20 waits.
    ASSERT_TRUE(run_until([&] { return cap.contains("Timed out"); }, 60 * 25));
    EXPECT_EQ(cap.count("Location waiting status"), 20);
    sdk::geo::LocationService::set_source(std::nullopt);
}

}  // namespace
