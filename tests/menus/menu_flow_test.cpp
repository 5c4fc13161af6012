// The menu scene driven as a player would: the first-run path, the screen history and
// Back, the mission start, and the analytics and ad calls that go with the Play buttons.

#include <string>
#include <vector>

#include "menu_fixture.h"
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"
#include "menus/Canves_Manager.h"
#include "menus/Canves_variables.h"
#include "ads/RemoteValues.h"
#include "nlohmann/json.hpp"
#include "sdk/analytics/analytics.h"
#include "sdk/analytics/event_reporter.h"

namespace profile = game::profile;

namespace {

// What the real facade and the second analytics service heard: the facade's events as
// "custom:X" / "start:X", the facade's main-menu placement count, and the second service's
// sent events as "second:X".
struct Calls {
    Calls() {
        sdk::analytics::Analytics::reset();
        sdk::analytics::EventReporter::reset();
    }
    std::vector<std::string> facade() const {
        std::vector<std::string> out;
        for (const auto& e : sdk::analytics::Analytics::events()) {
            auto j = nlohmann::json::parse(e.json);
            if (e.category == "design") out.push_back("custom:" + j.value("event_id", ""));
            if (e.category == "progression" && j.value("status", "") == "Start")
                out.push_back("start:" + j.value("progression01", ""));
        }
        return out;
    }
    std::vector<std::string> second() const {
        std::vector<std::string> out;
        for (const auto& e : sdk::analytics::EventReporter::sent()) out.push_back("second:" + e);
        if (!sdk::analytics::EventReporter::pending().empty()) out.push_back("second:unsent");
        return out;
    }
    void clear() {
        sdk::analytics::Analytics::reset();
        sdk::analytics::EventReporter::reset();
    }
};

// Counts main-menu placements: with threshold 100 each call moves the counter by one.
void count_main_menu_calls() {
    ASSERT_TRUE(RemoteValues::Instance);
    RemoteValues::Instance->param1 = 100;
}
int main_menu_calls() { return RemoteValues::Instance ? RemoteValues::Instance->mainMenu - 1 : -1; }

}  // namespace

TEST_F(MenuFixture, FreshProfileGetsStartingValuesAndGoesStraightIntoMissionZero) {
    open_menu();
    EXPECT_EQ(scene(), "MissionScene2");  // mission 0's ConnectedSceneBuildID
    EXPECT_EQ(pref(profile::kMissionId, -1), 0);
    EXPECT_EQ(pref(profile::kPlayerCash), 500);
    EXPECT_EQ(pref(profile::kPlayerGold, -1), 0);
    EXPECT_EQ(pref(profile::kPlayerGernades), 5);
    EXPECT_EQ(pref(profile::kPlayerHeals), 1);
    EXPECT_EQ(pref(profile::gun_unlocked_key(0)), 1);
}

TEST_F(MenuFixture, LeftTutorialPlayerIsResetAndSentBackIn) {
    profile::set_int(profile::kMissionId, 0);
    profile::set_int(profile::kPlayerGernades, 7);
    profile::set_int(profile::kPlayerHeals, 4);
    open_menu();
    EXPECT_EQ(scene(), "MissionScene2");
    EXPECT_EQ(pref(profile::kPlayerGernades), 5);
    EXPECT_EQ(pref(profile::kPlayerHeals), 1);
}

TEST_F(MenuFixture, ReturningPlayerSeesMainMenuWithMarkerAndRepairedBalance) {
    profile::set_int(profile::kMissionId, 3);
    profile::set_int(profile::kPlayerCash, -20);
    open_menu();
    EXPECT_EQ(scene(), "UI_Screen");
    EXPECT_TRUE(active("MainMenu"));
    EXPECT_TRUE(active("Header"));
    EXPECT_TRUE(active("HeaderExitGroup"));
    EXPECT_FALSE(active("HeaderBackGroup"));
    EXPECT_FALSE(active("LoadingScreen"));
    EXPECT_EQ(text_of("CashTXT"), "500");
    EXPECT_TRUE(active("MissionMarker_3"));
    EXPECT_FALSE(active("MissionMarker_2"));
    EXPECT_EQ(text_of("MissionMarkerText_3"), "Mission");
    EXPECT_EQ(part<engine::Image>("MissionMarkerIcon_3")->sprite, "icon/mission_story");
}

TEST_F(MenuFixture, BackWalksTheHistoryAndOpensTheExitDialogWhenEmpty) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    // Main -> Weapons -> its Play -> mission selection; Back twice returns through the gun
    // screen (gun view back on) to main.
    ASSERT_TRUE(tap("WeaponBTN"));
    EXPECT_TRUE(active("GunSelection"));
    EXPECT_TRUE(active("GunCamera"));
    ASSERT_TRUE(tap("GunSelectBTN", 2));
    EXPECT_TRUE(active("MissionSelection"));
    EXPECT_FALSE(active("GunCamera"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    EXPECT_TRUE(active("GunSelection"));
    EXPECT_TRUE(active("WeaopnRoster"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    EXPECT_TRUE(active("MainMenu"));
    EXPECT_FALSE(active("GunCamera"));
    EXPECT_TRUE(active("HeaderExitGroup"));
    EXPECT_FALSE(active("ExitPanel"));
    // Nothing left: the exit dialog; No closes it and the main menu stays.
    EXPECT_THAT(press("HeaderBackBTN"), HasSubstr("inactive"));  // hidden with the Back group
    ASSERT_TRUE(tap("HeaderExitBTN"));
    EXPECT_TRUE(active("ExitPanel"));
    ASSERT_TRUE(tap("ExitNoBTN"));
    EXPECT_FALSE(active("ExitPanel"));
    EXPECT_TRUE(active("MainMenu"));
    EXPECT_FALSE(world.quit_requested());
    ASSERT_TRUE(tap("HeaderExitBTN"));
    ASSERT_TRUE(tap("ExitYesBTN"));
    EXPECT_TRUE(world.quit_requested());
}

TEST_F(MenuFixture, EveryBuildingAndPlayOpenTheSameMissionSelection) {
    profile::set_int(profile::kMissionId, 5);
    open_menu();
    for (const char* b : {"PlayBTN", "Building_0", "Building_7"}) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(tap(b));
        EXPECT_TRUE(active("MissionSelection"));
        EXPECT_EQ(text_of("RewardCashTEXT"), "3500");
        EXPECT_EQ(text_of("RewardGoldTEXT"), "30");
        ASSERT_TRUE(tap("HeaderBackBTN"));
        EXPECT_TRUE(active("MainMenu"));
    }
}

TEST_F(MenuFixture, SettingsShowsFooterDisablesHeaderButtonsAndBackRestoresThem) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(tap("SettingsBTN"));
    EXPECT_TRUE(active("Settings"));
    EXPECT_TRUE(active("Footer"));
    EXPECT_THAT(press("AddCashBTN"), HasSubstr("not interactable"));  // while settings are open
    ASSERT_TRUE(tap("SettingsBackBTN"));
    EXPECT_TRUE(active("MainMenu"));
    EXPECT_FALSE(active("Footer"));
    EXPECT_TRUE(tap("SettingsBTN"));  // interactable again
    // Settings -> shop (from the header) -> Back lands on settings and brings the footer back.
    ASSERT_TRUE(tap("SettingsBackBTN"));
    ASSERT_TRUE(tap("SettingsBTN"));
    auto* add = part<engine::Button>("AddCashBTN");
    add->set_interactable(true);
    ASSERT_TRUE(tap("AddCashBTN"));
    EXPECT_TRUE(active("Shop"));
    EXPECT_TRUE(active("CashPage"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    EXPECT_TRUE(active("Settings"));
    EXPECT_TRUE(active("Footer"));
}

TEST_F(MenuFixture, ShowingTheScreenOnDisplayRemembersThatSameScreen) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    Canves_Manager* cm = Canves_Manager::Screen_instance.get();
    ASSERT_NE(cm, nullptr);
    Canves_Manager::Show(cm->Main_Screen.get(), true);
    ASSERT_EQ(cm->History.size(), 1u);
    EXPECT_TRUE(cm->History.back() == cm->Main_Screen);
    ASSERT_TRUE(tap("HeaderBackBTN"));  // Back is offered: the main menu was remembered
    EXPECT_TRUE(active("MainMenu"));
    EXPECT_TRUE(cm->History.empty());
    Canves_Manager::ShowLast();
    EXPECT_TRUE(active("ExitPanel"));
}

TEST_F(MenuFixture, MissionStartLoadsTheCatalogueSceneAndSendsItsEvents) {
    profile::set_int(profile::kMissionId, 6);
    Calls calls;
    open_menu();
    count_main_menu_calls();
    ASSERT_TRUE(tap("PlayBTN"));
    EXPECT_EQ(calls.facade(), (std::vector<std::string>{"custom:Play_Button"}));
    EXPECT_EQ(main_menu_calls(), 1);
    EXPECT_EQ(calls.second(), (std::vector<std::string>{"second:Play_Button"}));
    calls.clear();
    ASSERT_TRUE(tap("MissionSelectBTN", 0));
    EXPECT_TRUE(active("LoadingScreen"));
    world.run_frames(1);
    EXPECT_EQ(scene(), "MissionScene3");
    EXPECT_EQ(calls.facade(), (std::vector<std::string>{"start:Start_Level_6"}));
    EXPECT_EQ(calls.second(), (std::vector<std::string>{"second:Start_Level_6"}));
}

TEST_F(MenuFixture, AfterTheLastMissionTheStartOnlyLogs) {
    profile::set_int(profile::kMissionId, 10);
    Calls calls;
    open_menu();
    ASSERT_TRUE(tap("PlayBTN"));
    calls.clear();
    ASSERT_TRUE(tap("MissionSelectBTN", 2));
    EXPECT_TRUE(log.contains("Cannot Shift Scene EOM"));
    EXPECT_EQ(scene(), "UI_Screen");
    EXPECT_FALSE(active("LoadingScreen"));
    EXPECT_EQ(calls.facade(), (std::vector<std::string>{"start:Start_Level_10"}));
    EXPECT_EQ(calls.second(), (std::vector<std::string>{"second:Start_Level_10"}));
}

TEST_F(MenuFixture, FacadeCallsAreSkippedWithoutInstanceOrWithAdsRemoved) {
    struct Case {
        bool live;
        int remove_ads;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        profile::set_int(profile::kMissionId, 3);
        profile::set_int(profile::kPlayerIAPRemoveAds, c.remove_ads);
        Calls calls;
        open_menu();
        count_main_menu_calls();
        RemoteValues* facade = RemoteValues::Instance.get();
        if (!c.live) world.destroy_immediate(facade->game_object());
        ASSERT_TRUE(tap("PlayBTN"));
        EXPECT_TRUE(active("MissionSelection"));
        // Only the second analytics service hears of it.
        EXPECT_TRUE(calls.facade().empty());
        if (c.live) {
            EXPECT_EQ(facade->mainMenu, 1);
        }
        EXPECT_EQ(calls.second(), (std::vector<std::string>{"second:Play_Button"}));
        EXPECT_TRUE(log.contains("RemoteValues skipped: Play_Button"));
    }
}

TEST_F(MenuFixture, SecondVisitKeepsOneCatalogueAndStillMarksTheMap) {
    profile::set_int(profile::kMissionId, 4);
    open_menu();
    open_menu();
    EXPECT_EQ(world.find_objects_of_type<MissionData_Loader_Script>(true).size(), 1u);
    EXPECT_TRUE(active("MissionMarker_4"));
}

// ---- the map's pan and zoom, the gun showcase's orbit

TEST_F(MenuFixture, TheMapZoomsAStepPerWheelNotchAndPansUnderAFinger) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(active("MapCamera"));
    auto* cam = part<engine::Camera>("MapCamera");
    ASSERT_FLOAT_EQ(cam->orthographic_size, 540.0f);
    engine::InputSystem& in = world.system<engine::InputSystem>();
    in.add_scroll(engine::Vec2(0.0f, 1.0f));  // one notch away from the user: closer
    world.run_frames(1);
    EXPECT_NEAR(cam->orthographic_size, 530.0f, 0.01f);
    for (int i = 0; i < 20; ++i) in.add_scroll(engine::Vec2(0.0f, 1.0f));
    world.run_frames(1);
    EXPECT_FLOAT_EQ(cam->orthographic_size, 440.0f);

    // A finger drags the map 100 px to the left: the view moves right by the same stretch
    // of map, and the buildings ride along with the map.
    const engine::Vec3 before = cam->transform()->position();
    const float building_x = part<engine::RectTransform>("Building_2")->anchored_position.x;
    in.touch_begin(0, engine::Vec2(500.0f, 360.0f));
    world.run_frames(1);
    for (int x = 480; x >= 400; x -= 20) {
        in.touch_move(0, engine::Vec2(static_cast<float>(x), 360.0f));
        world.run_frames(1);
    }
    in.touch_end(0);
    world.run_frames(1);
    const float per_pixel = 2.0f * cam->orthographic_size / 600.0f;  // the frame is 600 px high
    EXPECT_NEAR(cam->transform()->position().x - before.x, 100.0f * per_pixel, 2.0f);
    EXPECT_NEAR(cam->transform()->position().y, before.y, 0.01f);
    EXPECT_NEAR(part<engine::RectTransform>("Building_2")->anchored_position.x, building_x - 100.0f, 1.0f);

    // Two fingers spreading 100 px apart zoom in (0.7 units a pixel) and do not pan.
    in.add_scroll(engine::Vec2(0.0f, -10.0f));
    world.run_frames(1);
    ASSERT_FLOAT_EQ(cam->orthographic_size, 540.0f);
    in.touch_begin(0, engine::Vec2(300.0f, 300.0f));
    in.touch_begin(1, engine::Vec2(500.0f, 300.0f));
    world.run_frames(1);
    const engine::Vec3 at = cam->transform()->position();
    in.touch_move(1, engine::Vec2(600.0f, 300.0f));
    world.run_frames(1);
    EXPECT_NEAR(cam->orthographic_size, 470.0f, 0.01f);
    EXPECT_NEAR(cam->transform()->position().x, at.x, 0.01f);
    in.touch_end(0);
    in.touch_end(1);
    world.run_frames(1);

    // The map camera is the main menu's: off on the other screens.
    ASSERT_TRUE(tap("ShopBTN"));
    EXPECT_FALSE(active("MapCamera"));
    ASSERT_TRUE(tap("HeaderBackBTN"));
    EXPECT_TRUE(active("MapCamera"));
}

TEST_F(MenuFixture, TheGunShowcaseTurnsByItselfAndUnderOneFinger) {
    profile::set_int(profile::kMissionId, 3);
    open_menu();
    ASSERT_TRUE(tap("WeaponBTN", 2));
    engine::Transform* cam = obj("GunCamera")->transform();
    const engine::Vec3 centre = obj("WeaopnRoster")->transform()->position();
    auto bearing = [&] {
        const engine::Vec3 d = cam->position() - centre;
        return std::atan2(d.x, d.z) * 57.29578f;
    };
    const float radius = engine::math::length(cam->position() - centre);
    const float start = bearing();
    world.run_frames(120);
    const float idle_turn = std::fabs(bearing() - start);
    EXPECT_GT(idle_turn, 2.0f);  // it drifts round on its own
    EXPECT_NEAR(engine::math::length(cam->position() - centre), radius, 1e-3f);
    // The camera keeps the gun in the middle of its view.
    EXPECT_NEAR(engine::math::dot(engine::math::normalized(centre - cam->position()), cam->forward()), 1.0f, 1e-3f);

    // One finger sweeping sideways turns it much faster than the drift.
    engine::InputSystem& in = world.system<engine::InputSystem>();
    const float before = bearing();
    in.touch_begin(0, engine::Vec2(400.0f, 400.0f));
    world.run_frames(1);
    for (int i = 1; i <= 30; ++i) {
        in.touch_move(0, engine::Vec2(400.0f + 10.0f * static_cast<float>(i), 400.0f));
        world.run_frames(1);
    }
    in.touch_end(0);
    world.run_frames(1);
    EXPECT_GT(std::fabs(bearing() - before), 30.0f);
}

TEST_F(MenuFixture, TheMapAndGunCamerasDrawIntoTheirFramesOnAnyScreenShape) {
    auto& ui = world.system<engine::UiSystem>();
    auto expect_in_frame = [&](const char* camera, const char* frame) {
        SCOPED_TRACE(camera);
        // Where the renderer puts the camera's picture, against the frame on screen.
        const engine::Rect r = part<engine::Camera>(camera)->pixel_rect(ui.screen_size());
        const engine::Rect px = ui.screen_rect(obj(frame));
        EXPECT_NEAR(r.min.x, px.min.x, 0.5f);
        EXPECT_NEAR(r.min.y, px.min.y, 0.5f);
        EXPECT_NEAR(r.size.x, px.size.x, 0.5f);
        EXPECT_NEAR(r.size.y, px.size.y, 0.5f);
    };
    // Landscape screens, and an upright phone (the game in a band across its middle).
    for (engine::Vec2 screen : {engine::Vec2(1280.0f, 720.0f), engine::Vec2(2400.0f, 1080.0f), engine::Vec2(1024.0f, 768.0f),
                                engine::Vec2(720.0f, 1280.0f)}) {
        SCOPED_TRACE(screen.x);
        ui.set_screen_size(screen);
        profile::set_int(profile::kMissionId, 3);
        open_menu();
        expect_in_frame("MapCamera", "Map");
        ASSERT_TRUE(tap("WeaponBTN", 2));
        expect_in_frame("GunCamera", "GunCanves");
    }
}

namespace {

// A test that cannot reach a button, or asks for one that is gone, fails naming it and the
// run goes on to the next test.
TEST_F(MenuFixture, AMissingOrUnreachableButtonIsReportedNotACrash) {
    game::profile::set_int(game::profile::kMissionId, 6);
    open_menu(30);
    ASSERT_TRUE(tap("HeaderExitBTN"));
    EXPECT_THAT(press("PlayBTN"), HasSubstr("'PlayBTN' is covered by"));
    EXPECT_THROW(press("NoSuchBTN"), std::runtime_error);
    EXPECT_THROW(part<engine::Camera>("PlayBTN"), std::runtime_error);
}

}  // namespace
