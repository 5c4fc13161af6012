// The menu scene driven as a player would: the first-run path, the screen history and
// Back, the mission start, and the analytics and ad calls that go with the Play buttons.

#include <string>
#include <vector>

#include "menu_fixture.h"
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
    EXPECT_EQ(obj("MissionMarkerIcon_3")->get_component<engine::Image>()->sprite, "story");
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
    auto* add = obj("AddCashBTN")->get_component<engine::Button>();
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
