// The menus' cross-promotion panels against a publisher on loopback: the hosted descriptor
// fills the home slots and the loading panel, the server's more-games list fills its own
// row, and every button opens the game's store page through the system launcher.

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "content/menu/menu_scenes.h"
#include "content/menu/menu_tables.h"
#include "engine/platform/lifecycle.h"
#include "engine/platform/prefs.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "game/common/profile_keys.h"
#include "engine/ui/graphic.h"
#include "game/common/data_path.h"
#include "game/common/table_reader.h"
#include "server/CrossPromotion.h"
#include "server/CrossPromotionServer.h"
#include "sdk/geo/location_service.h"
#include "tests/server/server_fixture.h"
#include "tests/engine/video/test_clip.h"
#include "engine/video/video_player.h"

namespace {

// A 2 x 2 red PNG: the icons and promotional images must decode, not just arrive.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02\x08\x02\x00"
    "\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x0c\x10\x0a\x00\x1f"
    "\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    73);

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string read_all_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

class CrossPromoPanelsTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        PublisherConfig::set_store_url("https://store.example");
        // A launcher that appends every address it is given, one a line.
        launcher_ = std::filesystem::path(dir) / "launcher.sh";
        record_ = std::filesystem::path(dir) / "opened.txt";
        write_all(launcher_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record_.string() + "\"\n");
        chmod(launcher_.c_str(), 0755);
        engine::Application::set_url_launcher(launcher_.string());
        // Only links.json is overridden; the other tables come from the repository.
        data_dir_ = std::filesystem::path(dir) / "tables";
        std::filesystem::create_directories(data_dir_);
        ::setenv("OVERRUN_DATA_DIR", data_dir_.c_str(), 1);
        set_descriptor_url(http.url("/cp/GeneralCrossPromotion.json"));

        http.server.Get("/cp/GeneralCrossPromotion.json", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            r.set_content(R"({"Version":1,"AppsList-Android":[{"AppTitle":"Night Drive","VideoURL":"-",
              "IconURL":")" + http.url("/cp/icon0.png") + R"(","LoadingImageURL":")" +
                              http.url("/cp/promo0.png") + R"(","Id":"com.pub.nightdrive","AccountName":"Pub Games"}]})",
                          "application/json");
        });
        http.server.Get(R"(/cp/(icon|promo)0\.png)", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            r.set_content(kPng, "image/png");
        });
        http.server.Get("/api/MoreGameLink/get", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            r.set_content(R"({"AppList":[{"CustomName":"Zed Run","GameLinkURL":"com.pub.zedrun","SkipVideoURL":true,
              "IconURL":")" + http.url("/cp/icon0.png") + R"("}]})",
                          "application/json");
        });
        http.server.Get("/api/VideoStats/get", [this](const httplib::Request& q, httplib::Response& r) {
            http.log_request(q);
            r.set_content("{}", "application/json");
        });
        content::register_menu_scenes(world);
        engine::Prefs::install(store_.get());
        game::profile::set_int(game::profile::kMissionId, 3);  // a returning player stays at the menus
    }
    void TearDown() override {
        ::unsetenv("OVERRUN_DATA_DIR");
        engine::Application::set_url_launcher("xdg-open");
        engine::Prefs::install(nullptr);
        ServerFixture::TearDown();
    }
    void set_descriptor_url(const std::string& url) {
        write_all(data_dir_ / "links.json",
                  R"({"developerPage":"https://dev.example","privacyPolicy":"https://privacy.example",
                      "crossPromotionDescriptor":")" + url + R"("})");
    }

    engine::GameObject* live(const std::string& name) {
        for (auto& o : world.objects())
            if (!o->destroy_pending() && o->name() == name) return o.get();
        return nullptr;
    }
    bool shown(const std::string& name) {
        engine::GameObject* g = live(name);
        return g && g->active_in_hierarchy();
    }
    std::string text_of(const std::string& name) {
        engine::GameObject* g = live(name);
        auto* t = g ? g->get_component<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    unsigned texture_of(const std::string& name) {
        engine::GameObject* g = live(name);
        auto* r = g ? g->get_component<engine::RawImage>() : nullptr;
        return r ? r->texture : 0;
    }
    void press(const std::string& name) {
        engine::GameObject* g = live(name);
        ASSERT_TRUE(g && g->active_in_hierarchy()) << name << " is not shown";
        ASSERT_EQ(world.system<engine::UiSystem>().finger_click(*g->get_component<engine::Button>()), "") << name;
        run_for(2);
    }
    // The addresses the launcher was given, waiting up to two seconds for `lines` of them.
    std::string opened(std::size_t lines) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::string got;
        while (std::chrono::steady_clock::now() < until) {
            got = read_all(record_);
            if (static_cast<std::size_t>(std::count(got.begin(), got.end(), '\n')) >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got;
    }
    // Both rows hold their game; the account the home row shows first does not count.
    bool games_shown() {
        return shown("MoreGamesSlot_0") && text_of("MoreGamesName_0") == "Night Drive" && shown("ServerGameSlot_0");
    }
    std::size_t requests_to(const std::string& path) {
        std::size_t n = 0;
        for (const auto& q : http.requests()) n += q.path == path;
        return n;
    }

    std::filesystem::path launcher_, record_, data_dir_;
    std::unique_ptr<engine::PreferenceStore> store_ = engine::PreferenceStore::in_memory();
};

TEST_F(CrossPromoPanelsTest, TheMenusShowTheOtherGamesAndTheirButtonsOpenTheStore) {
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    ASSERT_TRUE(run_until([&] { return games_shown(); }, 3000));

    // The descriptor's game, with its decoded icon; the slots it has no game for keep the
    // publisher's own account, shown before any media had arrived.
    EXPECT_EQ(text_of("MoreGamesName_0"), "Night Drive");
    EXPECT_NE(texture_of("MoreGamesIcon_0"), 0u);
    EXPECT_EQ(text_of("MoreGamesName_1"), "Overrun Games");
    EXPECT_EQ(text_of("MoreGamesName_2"), "Overrun Games");
    // The server's list repeats its one game over every slot.
    EXPECT_EQ(text_of("ServerGameName_0"), "Zed Run");
    EXPECT_EQ(text_of("ServerGameName_2"), "Zed Run");
    // The server list's icons have files of their own: its position 0 is another game.
    EXPECT_TRUE(run_until([] { return engine::DataFiles::folder().exists("CPServerIcon_0.png"); }));

    // Slot 0 showed the account first: its press opens the game's page alone.
    press("MoreGamesSlot_0");
    EXPECT_EQ(opened(1), "https://store.example/store/apps/details?id=com.pub.nightdrive\n");
    press("MoreGamesSlot_1");
    EXPECT_EQ(opened(2), "https://store.example/store/apps/details?id=com.pub.nightdrive\nhttps://dev.example\n");
    const std::size_t clicks_before = http.requests().size();
    press("ServerGameSlot_1");
    EXPECT_EQ(opened(3), "https://store.example/store/apps/details?id=com.pub.nightdrive\nhttps://dev.example\n"
                         "https://store.example/store/apps/details?id=com.pub.zedrun\n");
    ASSERT_TRUE(run_until([&] {
        for (const auto& q : http.requests())
            if (q.path == "/api/VideoStats/get" && q.get_param_value("Click") == "1") return true;
        return false;
    }));
    EXPECT_GT(http.requests().size(), clicks_before);

    // The loading overlay shows one of the other games with its account and store button.
    EXPECT_FALSE(shown("LoadingCrossPromotion"));
    live("LoadingScreen")->set_active(true);
    run_for(2);
    ASSERT_TRUE(shown("LoadingCrossPromotion"));
    EXPECT_EQ(text_of("LoadingPromoName"), "Night Drive");
    EXPECT_EQ(text_of("LoadingPromoAccount"), "Pub Games");
    // The pictures are decoded off the main thread: they land a few frames later.
    EXPECT_TRUE(run_until([&] { return texture_of("LoadingPromoImage") != 0 && texture_of("LoadingPromoIcon") != 0; }));
    press("LoadingPromoBTN");
    EXPECT_NE(opened(4).find("zedrun\nhttps://store.example/store/apps/details?id=com.pub.nightdrive\n"),
              std::string::npos);
}

// Both components outlive the menus; a menu built again gets its slots filled from what
// they already have, without asking the publisher again.
TEST_F(CrossPromoPanelsTest, AMenuBuiltAgainIsFilledFromTheCacheAndTheListInUse) {
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    ASSERT_TRUE(run_until([&] { return games_shown(); }, 3000));
    const std::size_t descriptors = requests_to("/cp/GeneralCrossPromotion.json");
    const std::size_t lists = requests_to("/api/MoreGameLink/get");

    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    run_for(3);
    EXPECT_TRUE(shown("MoreGamesSlot_0"));
    EXPECT_EQ(text_of("MoreGamesName_0"), "Night Drive");
    EXPECT_TRUE(run_until([&] { return texture_of("MoreGamesIcon_0") != 0; }));
    EXPECT_TRUE(shown("ServerGameSlot_0"));
    EXPECT_EQ(text_of("ServerGameName_0"), "Zed Run");
    EXPECT_EQ(requests_to("/cp/GeneralCrossPromotion.json"), descriptors);
    EXPECT_EQ(requests_to("/api/MoreGameLink/get"), lists);

    // One press opens the page once: the new slot's button carries no action of the old one.
    press("MoreGamesSlot_0");
    EXPECT_EQ(opened(1), "https://store.example/store/apps/details?id=com.pub.nightdrive\n");
}

// A low-memory warning lets go of what no image shows; what the menus show stays, and a
// menu built again still fills its slots.
TEST_F(CrossPromoPanelsTest, LowMemoryKeepsEveryPictureOnShow) {
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    ASSERT_TRUE(run_until([&] { return games_shown(); }, 3000));
    const unsigned account = engine::textures::handle(CrossPromotion::instance->AccountIcon);
    ASSERT_TRUE(run_until([&] { return texture_of("MoreGamesIcon_0") != 0 && texture_of("MoreGamesIcon_0") != account; }));
    const unsigned first_icon = texture_of("MoreGamesIcon_0");  // the game's own, decoded for this menu
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));  // the first menu's images are gone
    run_for(3);
    live("LoadingScreen")->set_active(true);
    const char* pictures[] = {"MoreGamesIcon_0", "LoadingPromoImage", "LoadingPromoIcon"};
    // Decoded off the main thread: they land a few frames later.
    ASSERT_TRUE(run_until([&] {
        for (const char* name : pictures)
            if (texture_of(name) == 0 || texture_of(name) == first_icon) return false;
        return true;
    }));

    cap.clear();
    world.system<engine::AppLifecycle>().low_memory();
    run_for(2);
    EXPECT_TRUE(cap.contains("Low memory: released "));
    // The first menu's pictures are let go (as soon as their images went, or now at the latest).
    EXPECT_EQ(engine::textures::get(first_icon), nullptr) << "the first menu's icon is still held";
    for (const char* name : pictures)
        EXPECT_NE(engine::textures::get(texture_of(name)), nullptr) << name << " lost its picture";

    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    run_for(3);
    EXPECT_TRUE(games_shown());
    EXPECT_TRUE(run_until([&] { return engine::textures::get(texture_of("MoreGamesIcon_0")) != nullptr; }));
}

TEST_F(CrossPromoPanelsTest, WithNoDescriptorAddressTheHomeRowAndLoadingPanelStayHidden) {
    set_descriptor_url("");
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    run_for(30);
    EXPECT_TRUE(cap.contains("No or invalid cross promotion link, disabling cross promotions."));
    EXPECT_FALSE(shown("MoreGames"));
    EXPECT_EQ(requests_to("/cp/GeneralCrossPromotion.json"), 0u);
    live("LoadingScreen")->set_active(true);
    run_for(2);
    EXPECT_FALSE(shown("LoadingCrossPromotion"));
}

// A fix in Berlin: the shipped location object resolves it, and the statistics the menus
// send for the games they show carry the country.
TEST_F(CrossPromoPanelsTest, StatisticsCarryTheCountryOfTheLocationFix) {
    using sdk::geo::LocationService;
    LocationService::Source berlin;
    berlin.kind = LocationService::Source::Kind::Fix;
    berlin.fix.latitude = 52.52;
    berlin.fix.longitude = 13.40;
    LocationService::set_source(berlin);
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    ASSERT_TRUE(run_until([&] { return requests_to("/api/VideoStats/get") > 0; }, 3000));
    LocationService::set_source(std::nullopt);
    EXPECT_TRUE(cap.contains("Country Parsed : Germany"));
    for (const auto& q : http.requests()) {
        if (q.path == "/api/VideoStats/get") {
            EXPECT_EQ(q.get_param_value("countryName"), "Germany");
        }
    }
}

// Every answer replaces the shared model. The ad configuration landing after the list but
// before the server row starts must not leave the row without its games.
TEST_F(CrossPromoPanelsTest, TheServerRowKeepsTheListWhenALaterAnswerReplacesTheModel) {
    std::atomic<bool> release{false};
    http.server.Get("/api/GameInfo/getdata", [&](const httplib::Request&, httplib::Response& r) {
        for (int i = 0; i < 400 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        r.set_content(R"({"UserApp":{"TimeInterval":"60"}})", "application/json");
    });
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    world.clock().set_time_scale(0.0f);  // holds the row's start-up wait; answers still land
    ASSERT_TRUE(run_until([&] { return shown("CrossPromoServer"); }, 3000));
    release = true;
    ASSERT_TRUE(run_until([] { return Root::Instance && Root::Instance->UserApp; }, 3000));
    ASSERT_FALSE(Root::Instance->AppList);
    world.clock().set_time_scale(1.0f);
    ASSERT_TRUE(run_until([&] { return shown("ServerGameSlot_0"); }, 600));
    EXPECT_EQ(text_of("ServerGameName_0"), "Zed Run");
}

// Two games with videos: each visit of the loading overlay shows one of them, picked
// anew; the panel's picture must be the picked game's video, not the previous visit's.
TEST_F(CrossPromoPanelsTest, EachLoadingVisitShowsThePickedGamesVideo) {
    const std::filesystem::path red = std::filesystem::path(dir) / "red.avi", green = std::filesystem::path(dir) / "green.avi";
    ASSERT_TRUE(test_clips::encode_clip(red.string(), 3, {0}));
    ASSERT_TRUE(test_clips::encode_clip(green.string(), 3, {1}));
    const std::string clips[2] = {read_all_bytes(red), read_all_bytes(green)};
    http.server.Get(R"(/cp2/video([01])\.mp4)", [this, clips](const httplib::Request& q, httplib::Response& r) {
        http.log_request(q);
        r.set_content(clips[q.matches[1] == "0" ? 0 : 1], "video/mp4");
    });
    http.server.Get("/cp2/GeneralCrossPromotion.json", [this](const httplib::Request& q, httplib::Response& r) {
        http.log_request(q);
        std::string apps;
        for (const char* n : {"0", "1"})
            apps += std::string(apps.empty() ? "" : ",") + R"({"AppTitle":"Game )" + n + R"(","VideoURL":")" +
                    http.url(std::string("/cp2/video") + n + ".mp4") + R"(","IconURL":")" + http.url("/cp/icon0.png") +
                    R"(","LoadingImageURL":"-","Id":"com.pub.game)" + n + R"(","AccountName":"Pub"})";
        r.set_content(R"({"Version":1,"AppsList-Android":[)" + apps + "]}", "application/json");
    });
    set_descriptor_url(http.url("/cp2/GeneralCrossPromotion.json"));
    ASSERT_TRUE(world.scenes().load_scene_now("UI_Screen"));
    ASSERT_TRUE(run_until([] {
        auto& f = engine::DataFiles::folder();
        return f.exists("CPVideo_1.mp4") && f.exists("CPIcon_1.png");
    }, 3000));
    run_for(5);
    engine::VideoPlayer* player = live("LoadingPromoImage")->get_component<engine::VideoPlayer>();
    std::string previous;
    int changes = 0;
    for (int visit = 0; visit < 30 && changes < 2; ++visit) {
        live("LoadingScreen")->set_active(true);
        run_for(1);
        const std::string game = text_of("LoadingPromoName");
        ASSERT_TRUE(game == "Game 0" || game == "Game 1") << game;
        ASSERT_TRUE(run_until([&] { return player->is_prepared() && !player->is_preparing(); }, 600));
        const engine::Vec4 c = player->texture()->pixel(5, 5);
        EXPECT_EQ(c.y > 0.6f, game == "Game 1") << "visit " << visit << " shows the video of the other game";
        if (!previous.empty() && previous != game) ++changes;
        previous = game;
        live("LoadingScreen")->set_active(false);
        run_for(1);
    }
    EXPECT_EQ(changes, 2) << "the pick never changed";
}

TEST(CrossPromoLinks, TheDescriptorAddressMustBeHttpsOrOnThisMachine) {
    char t[] = "/tmp/overrun-links-XXXXXX";
    ASSERT_TRUE(mkdtemp(t));
    const std::filesystem::path file = std::filesystem::path(t) / "links.json";
    const struct {
        std::string url;
        bool ok;
    } cases[] = {{"https://publisher.overrun.example/cp/GeneralCrossPromotion.json", true},
                 {"", true},
                 {"http://127.0.0.1:8080/cp.json", true},
                 {"http://localhost:8080/cp.json", true},
                 {"http://publisher.overrun.example/cp.json", false},
                 {"http://127.0.0.1.evil.example/cp.json", false},
                 {"file:///etc/passwd", false}};
    for (const auto& c : cases) {
        write_all(file, R"({"developerPage":"https://dev.example","privacyPolicy":"https://privacy.example",
                            "crossPromotionDescriptor":")" + c.url + R"("})");
        if (c.ok) {
            EXPECT_EQ(content::load_menu_links(file).crossPromotionDescriptor, c.url);
        } else {
            EXPECT_THROW(content::load_menu_links(file), game::DataError) << c.url;
        }
    }
    // The shipped table names the publisher's address.
    EXPECT_EQ(content::load_menu_links(game::data_path("links.json"))
                  .crossPromotionDescriptor.rfind("https://publisher.overrun.example/", 0),
              0u);
    std::filesystem::remove_all(t);
}

}  // namespace
