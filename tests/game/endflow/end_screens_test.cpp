/*
 * Plays out the end of a mission on the won and lost screens and checks what each button does to
 * the saved mission number, the active scene, the reported events and the ad counters. The usual
 * path is enter_mission, end_mission, finish_figures, a press and then settle: the screen's own
 * buttons stay locked for the first part of the count-up, and a scene load needs frames to finish.
 * Building a mission scene refills `ui`, so pointers taken from it belong to the scene loaded
 * last. The profile store, the facade and the event records outlive a load, so cases that share a
 * test set or clear them before pressing.
 */
#include "endflow_fixture.h"
#include "game/mission/Score_Script.h"
#include "game/zombies/Zombie_Spawner.h"

namespace endflow_test {
namespace {

// ---- count-up and lock

TEST_F(EndFlowTest, CountUpShowsStepsOfTenThenTheValue) {
    struct Case {
        int value;
        std::vector<std::string> shown;
    };
    // The count overshoots to the next ten before settling: 15 shows 10, 20, then 15, and 7 shows
    // 10, then 7. For 30 the last step already equals the value, and since equal neighbours are
    // recorded once, 30 appears a single time.
    const std::vector<Case> cases = {{0, {"0"}}, {15, {"10", "20", "15"}}, {30, {"10", "20", "30"}}, {7, {"10", "7"}}};
    enter_mission(2, 2);
    ui.complete_screen->set_active(true);
    for (const Case& c : cases) {
        engine::Text* t = ui.complete->KillsTEXT.get();
        // Emptied so that a late start would show up: the loop samples before it runs a frame, so
        // the coroutine must write its first text inside start_coroutine or "" would lead the
        // list.
        t->text = "";
        std::vector<std::string> seen;
        auto h = ui.complete->start_coroutine(ui.complete->SetTexts(c.value, t));
        // The limit of 60 frames keeps a count that does not end from hanging the test; the
        // running() check below then reports it.
        for (int f = 0; f < 60 && h.running(); ++f) {
            if (seen.empty() || seen.back() != t->text) seen.push_back(t->text);
            world.run_frames(1);
        }
        // The coroutine may write its final text in the very frame that ends it, after the loop's
        // last sample, so the text is read once more.
        if (seen.empty() || seen.back() != t->text) seen.push_back(t->text);
        EXPECT_EQ(seen, c.shown) << "value " << c.value;
        EXPECT_FALSE(h.running());
    }
}

// The waits add up, after one starting frame, to 0.5, 1.3, 1.9, 2.3 and 3.3 s. Each lands between
// two steps of the sequence, so a change to the screen's delays means moving these points too.
TEST_F(EndFlowTest, FiguresCountUpOneAfterAnotherWhileTheButtonsStayLocked) {
    enter_mission(2, 2);
    end_mission(true, 37, 4, 500);
    world.run_frames(1);  // the screen starts
    MissionProgression_Script& s = screen(true);
    for (engine::Button* b : {s.NextBTN.get(), s.RestartBTN.get(), s.HomeBTN.get()}) EXPECT_FALSE(b->interactable());

    run_seconds(0.5);
    EXPECT_EQ(s.KillsTEXT->text, "37");
    EXPECT_EQ(s.KillStreaksTEXT->text, "0");  // starts at 0.7 s
    run_seconds(0.8);
    EXPECT_EQ(s.KillStreaksTEXT->text, "4");
    EXPECT_EQ(s.RewardsTEXT->text, "0");  // starts at 1.4 s
    run_seconds(0.6);
    // Taps during the sequence do nothing.
    EXPECT_EQ(refusal(s.HomeBTN), "'EndHomeBTN' is not interactable");
    EXPECT_EQ(refusal(s.NextBTN), "'EndNextBTN' is not interactable");
    // Calls finger_click directly because press() would fail the test on a refusal. Had the tap
    // worked, Home on a won screen would have moved the mission from 2 to 3.
    world.system<engine::UiSystem>().finger_click(*s.HomeBTN);
    EXPECT_EQ(mission(), 2);

    // The buttons open 2.1 s in; a large reward may still be counting then.
    run_seconds(0.4);
    for (engine::Button* b : {s.NextBTN.get(), s.RestartBTN.get(), s.HomeBTN.get()}) EXPECT_TRUE(b->interactable());
    EXPECT_NE(s.RewardsTEXT->text, "500");
    run_seconds(1.0);
    EXPECT_EQ(s.RewardsTEXT->text, "500");
}

TEST_F(EndFlowTest, FailedScreenHasNoNextAndLeavesTheHeaderLost) {
    enter_mission(2, 2);
    end_mission(false, 12, 4, 100);
    finish_figures();
    EXPECT_FALSE(ui.failed->NextBTN);
    EXPECT_FALSE(ui.header->IswWonLevel);
    EXPECT_EQ(ui.failed->KillsTEXT->text, "12");
    EXPECT_EQ(ui.failed->RewardsTEXT->text, "100");
    EXPECT_TRUE(ui.failed->RestartBTN->interactable());
}

// ---- the score opens the screen with its own figures

TEST_F(EndFlowTest, ScoreShowsTheCompleteScreenWithItsFigures) {
    // Unlike the other tests, nothing here calls end_mission: the score must open the screen and
    // pass the figures itself once its kill count reaches the spawner's limit of 25.
    enter_mission(3, 3);
    GameObject* holder = GameObject::create("Spawner");
    // Switched off before the spawner is added, since the object is here only to lend the score
    // its totals.
    holder->set_active(false);
    auto* spawner = holder->add_component<Zombie_Spawner>();
    spawner->TotalEnemyPerWave = 25;
    spawner->TotalEnemyLimit = 25;
    auto* score = GameObject::create("GameManager")->add_component<Score_Script>();
    score->ZombieSpawner = spawner;
    score->FPSController = fps;
    content::mission_ui::attach_to_score(ui, *score);
    // Gives the score a frame to start before kills are reported to it.
    world.run_frames(1);
    for (int i = 0; i < 25; ++i) score->SetCountText();
    run_seconds(6.1);
    EXPECT_TRUE(ui.complete_screen->active_self());
    EXPECT_TRUE(ui.header_screen->active_self());
    EXPECT_TRUE(ui.footer->active_self());
    finish_figures();
    EXPECT_EQ(ui.complete->KillsTEXT->text, "25");
    EXPECT_EQ(ui.complete->KillStreaksTEXT->text, "25");
    // The fixture's catalogue pays 100 * (m + 1), so mission 3 gives 100 * 4 = 400.
    EXPECT_EQ(ui.complete->RewardsTEXT->text, "400");  // mission 3's cash reward
    EXPECT_TRUE(ui.header->IswWonLevel);
    EXPECT_EQ(ui.header->CashTXT->text, std::to_string(keys::get_int(keys::kPlayerCash)));
}

// ---- choices

TEST_F(EndFlowTest, NextMovesTheMissionNumberAndLoadsItsScene) {
    struct Case {
        int m;
        // Saved mission number expected once the press has settled.
        int after;
        int scene;  // build index loaded; -1 none
    };
    // A mission's scene index is 2 plus its number, so Next after mission 3 loads index 6. Mission
    // 4 still advances the number to 5 but goes to the menus, and 9 wraps back to 5. At 10 the
    // number stays and no scene loads.
    const std::vector<Case> cases = {
        {0, 1, scene_of(1)}, {3, 4, scene_of(4)}, {4, 5, kMenuIndex},  // the story ends in the menus
        {5, 6, scene_of(6)}, {8, 9, scene_of(9)}, {9, 5, scene_of(5)},  // the run-ins repeat
        {10, 10, -1},
    };
    for (const Case& c : cases) {
        // Only missions 0 to 9 have a scene, so number 10 is played in mission 9's.
        enter_mission(c.m == 10 ? 9 : c.m, c.m);
        const int before = builds;
        end_mission(true);
        finish_figures();
        // Without this, the end-of-missions message or a Next event from an earlier case could
        // satisfy the checks below.
        log.clear();
        clear_events();
        press(ui.complete->NextBTN);
        settle();
        EXPECT_EQ(mission(), c.after) << "after mission " << c.m;
        if (c.scene < 0) {
            EXPECT_TRUE(log.contains("Cannot Shift Scene EOM"));
            EXPECT_EQ(builds, before);
            EXPECT_TRUE(ui.complete_screen->active_self());  // stays on the screen
        } else {
            EXPECT_EQ(active_index(), c.scene) << "after mission " << c.m;
        }
        EXPECT_TRUE(facade_heard("Game_Complete_Next"));
        EXPECT_TRUE(second_heard("Game_Complete_Next"));
    }
}

// Home after a win advances the number, 3 to 4, while Home after a loss keeps it. Restart keeps it
// on both screens, so a won mission can be replayed under its own number.
TEST_F(EndFlowTest, HomeAndRestartByScreen) {
    struct Case {
        bool won;
        bool restart;
        int m;
        int after;
    };
    const std::vector<Case> cases = {
        {true, false, 3, 4},  {true, false, 9, 10}, {false, false, 3, 3},
        {true, true, 3, 3},   {false, true, 6, 6},
    };
    for (const Case& c : cases) {
        enter_mission(c.m, c.m);
        // Read after enter_mission, whose own load also raises the counter; a restart then adds
        // exactly one. The scene index alone could not prove a reload, as it is the same before
        // and after.
        const int before = builds;
        end_mission(c.won);
        finish_figures();
        log.clear();
        clear_events();
        // Both counters start from a known 1, so a single counted placement reads 2.
        facade->gameOverRestart = facade->gameOverHome = 1;
        engine::Button* b = c.restart ? screen(c.won).RestartBTN.get() : screen(c.won).HomeBTN.get();
        press(b);
        settle();
        EXPECT_EQ(mission(), c.after) << c.won << c.restart << c.m;
        if (c.restart) {
            EXPECT_EQ(active_index(), scene_of(c.m));
            EXPECT_EQ(builds, before + 1);  // the same scene, built again
            EXPECT_TRUE(facade_heard(c.won ? "Game_Complete_Restart" : "Game_Failed_Restart"));
            EXPECT_TRUE(second_heard(c.won ? "Game_Complete_Restart" : "Game_Failed_Restart"));
            EXPECT_EQ(facade->gameOverRestart, 2);
        } else {
            EXPECT_EQ(active_index(), kMenuIndex);
            EXPECT_TRUE(facade_heard(c.won ? "Game_Complete_Home" : "Game_Failed_Home"));
            EXPECT_TRUE(second_heard(c.won ? "Game_Complete_Home" : "Game_Failed_Home"));
            EXPECT_EQ(facade->gameOverHome, 2);
        }
    }
}

// Number 10 is the ceiling for Home as well, but where Next refuses to load anything there, Home
// still reaches the menus.
TEST_F(EndFlowTest, HomeAtTheLastNumberKeepsIt) {
    enter_mission(9, 10);
    end_mission(true);
    finish_figures();
    press(ui.complete->HomeBTN);
    settle();
    EXPECT_EQ(mission(), 10);
    EXPECT_EQ(active_index(), kMenuIndex);
}

// The two halves share one profile, so their order matters: the first screen equips gun 1 and sets
// the kSetHardCodedMP5 flag, and the second finds the flag and leaves gun 7 alone. The first is a
// loss and the second a win, which shows that both screens honour the same flag.
TEST_F(EndFlowTest, OnlyTheFirstEndScreenOfAProfileEquipsGunOne) {
    keys::set_int(keys::kEquippedWeaponID, 7);
    enter_mission(2, 2);
    end_mission(false);
    world.run_frames(1);
    EXPECT_EQ(keys::get_int(keys::kEquippedWeaponID), 1);
    EXPECT_EQ(keys::get_int(keys::kSetHardCodedMP5), 1);

    keys::set_int(keys::kEquippedWeaponID, 7);
    enter_mission(2, 2);
    end_mission(true);
    world.run_frames(1);
    EXPECT_EQ(keys::get_int(keys::kEquippedWeaponID), 7);
}

// With the removal key at 1 the facade drops both the event and the placement count, which stays
// at 1 instead of reaching 2. The second service hears the event either way.
TEST_F(EndFlowTest, RemovedAdsSilenceTheFacadeButNotTheSecondService) {
    for (int removed : {0, 1}) {
        keys::set_int(keys::kPlayerIAPRemoveAds, removed);
        enter_mission(2, 2);
        end_mission(true);
        finish_figures();
        clear_events();
        facade->gameOverNext = 1;
        press(ui.complete->NextBTN);
        EXPECT_EQ(facade_heard("Game_Complete_Next"), removed == 0);
        EXPECT_EQ(facade->gameOverNext, removed == 0 ? 2 : 1);  // the ad placement was counted
        EXPECT_TRUE(second_heard("Game_Complete_Next"));
        settle();
    }
}

// Home has already moved the number from 3 to 4. Both later presses must land as real clicks,
// since press() fails on a refusal, yet change nothing; a second advance would leave 5 or more.
TEST_F(EndFlowTest, TheSceneIsLeftOnlyOnceWhileTheMenusLoad) {
    enter_mission(3, 3);
    end_mission(true);
    finish_figures();
    press(ui.complete->HomeBTN);
    world.run_frames(1);  // the menus are loading behind the loading screen
    ASSERT_TRUE(ui.header->BackToMainBTN);
    // Stops the test if the menus are already active, because the buttons pressed next belong to
    // mission 3's scene.
    ASSERT_EQ(active_index(), scene_of(3));
    press(ui.header->BackToMainBTN);
    press(ui.complete->NextBTN);
    settle();
    EXPECT_EQ(mission(), 4);
    EXPECT_EQ(active_index(), kMenuIndex);
}

TEST_F(EndFlowTest, AMissingCatalogueEntrySendsThePlayerToTheMenus) {
    // Leaves entries 0 to 4. Next moves the number from 5 to 6 before the lookup fails, so the new
    // number is kept even though the player lands in the menus.
    MissionData_Loader_Script::MissionData_instance->AllMissions.resize(5);
    enter_mission(3, 5);
    end_mission(true);
    finish_figures();
    press(ui.complete->NextBTN);
    settle();
    EXPECT_EQ(mission(), 6);
    EXPECT_EQ(active_index(), kMenuIndex);
    EXPECT_TRUE(log.contains("the catalogue has no mission 6"));
}

// ---- header

TEST_F(EndFlowTest, HeaderBackToTheMenus) {
    struct Case {
        bool won;
        int m;
        int after;
        bool eom;
    };
    // Winning advances the number up to 10 and losing keeps it, as with Home. At 10 the
    // end-of-missions message is logged, but unlike Next the header still goes to the menus.
    const std::vector<Case> cases = {{true, 3, 4, false}, {false, 3, 3, false}, {true, 9, 10, false}, {true, 10, 10, true}};
    for (const Case& c : cases) {
        enter_mission(c.m == 10 ? 9 : c.m, c.m);
        end_mission(c.won);
        world.run_frames(1);
        log.clear();
        press(ui.header->BackToMainBTN);  // open during the figures too
        settle();
        EXPECT_EQ(mission(), c.after) << c.won << " " << c.m;
        EXPECT_EQ(log.contains("Cannot Shift Scene EOM"), c.eom);
        EXPECT_EQ(active_index(), kMenuIndex);
    }
}

TEST_F(EndFlowTest, HeaderOpensTheShopOnEitherPageAndComesBack) {
    keys::set_int(keys::kPlayerCash, 1234);
    keys::set_int(keys::kPlayerGold, 56);
    enter_mission(2, 2);
    end_mission(true);
    world.run_frames(1);
    MissionHeader_Manger& h = *ui.header;
    EXPECT_EQ(h.CashTXT->text, "1234");
    EXPECT_EQ(h.GoldTXT->text, "56");
    EXPECT_FALSE(h.BackToMPBTN->game_object()->active_self());

    // Cash comes round again after gold, so a page left switched on by an earlier visit would be
    // caught.
    for (bool cash : {true, false, true}) {
        press(cash ? h.CashBTN : h.GoldBTN);
        world.run_frames(1);
        EXPECT_TRUE(ui.shop_screen->active_self());
        EXPECT_EQ(ui.shop->CashScreen->active_self(), cash);
        EXPECT_EQ(ui.shop->GoldScreen->active_self(), !cash);
        EXPECT_FALSE(ui.footer->active_self());
        EXPECT_FALSE(h.BackToMainBTN->game_object()->active_self());
        EXPECT_TRUE(h.BackToMPBTN->game_object()->active_self());
        // Both shop buttons lock while the shop is open, which leaves the header's return button
        // as the way back and stops a second opening on top.
        EXPECT_FALSE(h.CashBTN->interactable());
        EXPECT_FALSE(h.GoldBTN->interactable());

        // No frame runs after this press: the return must restore the footer and the header
        // buttons within the click itself.
        press(h.BackToMPBTN);
        EXPECT_FALSE(ui.shop_screen->active_self());
        EXPECT_TRUE(ui.footer->active_self());
        EXPECT_TRUE(h.BackToMainBTN->game_object()->active_self());
        EXPECT_FALSE(h.BackToMPBTN->game_object()->active_self());
        EXPECT_TRUE(h.CashBTN->interactable());
        EXPECT_TRUE(h.GoldBTN->interactable());
    }
}

TEST_F(EndFlowTest, ScreensAreFoundByName) {
    enter_mission(2, 2);
    EXPECT_EQ(world.find(content::mission_ui::kCompleteScreen), nullptr);  // hidden until the end
    end_mission(true);
    for (const char* n : {content::mission_ui::kCompleteScreen, content::mission_ui::kNextButton,
                          content::mission_ui::kRestartButton, content::mission_ui::kHomeButton,
                          content::mission_ui::kKillsText, content::mission_ui::kHeaderBackToMain,
                          content::mission_ui::kHeaderCashButton, content::mission_ui::kFooter})
        EXPECT_NE(world.find(n), nullptr) << n;
    // A name match alone could be another object, so the lookup must lead to the very button the
    // screen holds.
    EXPECT_EQ(world.find(content::mission_ui::kNextButton)->get_component<engine::Button>(),
              ui.complete->NextBTN.get());
}

}  // namespace
}  // namespace endflow_test
