/*
 * Runs an end screen from its locked buttons to the next scene. start wires and locks the buttons,
 * SetUI_Text starts the count-ups, and the end of FigureSequence unlocks the buttons. Each exit
 * first takes the scene-exit claim shared with the header, then settles the stored mission number,
 * loads, and gives the claim back if no load began. The choice is reported after that, whether or
 * not the load succeeded.
 */
#include "game/mission/MissionProgression_Script.h"

#include "engine/platform/prefs.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/profile_keys.h"
#include "game/mission/MissionData_Loader_Script.h"
#include "game/mission/MissionHeader_Manger.h"
#include "game/mission/end_flow.h"

namespace profile = game::profile;
namespace endflow = game::endflow;

namespace {

constexpr float kFigureGap = 0.7f;   // seconds between the starts of two count-ups
// At 10 per step a figure of 200 takes 20 steps, about 0.6 s, and ends before the next count
// starts at 0.7 s; larger figures overlap it.
constexpr float kCountStep = 0.03f;  // seconds per step of a count-up
constexpr int kCountIncrement = 10;
// Run-in missions 5 to 9 repeat after the last one.
constexpr int kRepeatFrom = 5;
constexpr int kReturnToMenusAfter = 4;  // the story ends here: back to the menus

// Prefers the shared instance and then searches the scenes. Returns null, after logging, when
// there is no catalogue or no such entry; DoOnNext then falls back to the menus.
const MissionData_variables* catalogue_entry(int m) {
    MissionData_Loader_Script* catalogue = MissionData_Loader_Script::MissionData_instance.get();
    if (!catalogue) catalogue = engine::find_object_of_type<MissionData_Loader_Script>(true);
    if (!catalogue) {
        engine::log::error("MissionProgression_Script: no mission catalogue in the loaded scenes");
        return nullptr;
    }
    const MissionData_variables* e = catalogue->entry(m);
    if (!e) engine::log::error(engine::str("MissionProgression_Script: the catalogue has no mission ", m));
    return e;
}

}  // namespace

MissionProgression_Script::MissionProgression_Script() {
    expose("DoOnNext", [this] { DoOnNext(); });
    expose("DoOnRestart", [this] { DoOnRestart(); });
    expose("DoOnHome", [this] { DoOnHome(); });
}

void MissionProgression_Script::start() {
    // The first end screen a profile ever sees equips gun 1 for the next mission.
    if (profile::get_int(profile::kSetHardCodedMP5, 0) == 0) {
        // The weapon and the flag belong together: the flag keeps later end screens from replacing
        // the player's own choice with gun 1.
        engine::Prefs::Transaction t;
        profile::set_int(profile::kEquippedWeaponID, 1);
        profile::set_int(profile::kSetHardCodedMP5, 1);
        t.commit();
    }
    // Only the complete screen has NextBTN, so its presence is what marks the header as won. The
    // header reads the mark when its own menu button is pressed.
    if (NextBTN) {
        if (auto* header = engine::find_object_of_type<MissionHeader_Manger>(true))
            header->IswWonLevel = true;
        else
            engine::log::error("MissionProgression_Script: no MissionHeader_Manger in the scene");
        NextBTN->on_click().add_listener([this] { DoOnNext(); });
        // The lock is lifted by FigureSequence, so the buttons stay dead until SetUI_Text has been
        // called.
        NextBTN->set_interactable(false);
    }
    if (RestartBTN) {
        RestartBTN->on_click().add_listener([this] { DoOnRestart(); });
        RestartBTN->set_interactable(false);
    }
    if (HomeBTN) {
        HomeBTN->on_click().add_listener([this] { DoOnHome(); });
        HomeBTN->set_interactable(false);
    }
}

void MissionProgression_Script::SetUI_Text(int KillX, int KillStreakX, int RewardsX) {
    for (engine::Text* t : {KillsTEXT.get(), KillStreaksTEXT.get(), RewardsTEXT.get()})
        if (t) t->text.assign(1, '0');  // (a literal here trips a false -Wrestrict in GCC 12)
    start_coroutine(FigureSequence(KillX, KillStreakX, RewardsX));
}

// The counts start 0.7 s apart and run side by side. The buttons unlock about 2.1 s after the
// first start, even if a long count is still running.
engine::Coroutine MissionProgression_Script::FigureSequence(int KillX, int KillStreakX, int RewardsX) {
    start_coroutine(SetTexts(KillX, KillsTEXT));
    co_await engine::seconds(kFigureGap);
    start_coroutine(SetTexts(KillStreakX, KillStreaksTEXT));
    co_await engine::seconds(kFigureGap);
    start_coroutine(SetTexts(RewardsX, RewardsTEXT));
    co_await engine::seconds(kFigureGap);
    SetButtonsInteractable(true);
}

engine::Coroutine MissionProgression_Script::SetTexts(int Valx, engine::Ref<engine::Text> textx) {
    int counter = 0;
    while (counter < Valx) {
        counter += kCountIncrement;
        if (textx) textx->text = std::to_string(counter);
        co_await engine::seconds(kCountStep);
    }
    // Corrects the overshoot of the last step: 25 is shown as 10, 20, 30 and then 25. Zero or a
    // negative figure skips the loop and is written directly.
    if (textx) textx->text = std::to_string(Valx);
    co_await engine::next_frame();
}

void MissionProgression_Script::SetButtonsInteractable(bool on) {
    if (NextBTN) NextBTN->set_interactable(on);
    if (RestartBTN) RestartBTN->set_interactable(on);
    if (HomeBTN) HomeBTN->set_interactable(on);
}

void MissionProgression_Script::DoOnNext() {
    if (!endflow::claim_scene_exit("MissionProgression_Script")) return;
    endflow::play("Button_click_Audio_2");
    const int m = profile::get_int(profile::kMissionId, 0);
    bool loading = false;
    // From 4 the number becomes 5 and the menus load without a catalogue lookup. This test must
    // come before the general one, which would start mission 5 directly.
    if (m == kReturnToMenusAfter) {
        profile::set_int(profile::kMissionId, m + 1);
        loading = endflow::load_menus();
    } else if (m + 1 <= profile::kLastMission || m == profile::kLastMission) {
        // From 3 the next mission is 4; from the last mission it is 5, so the run-in missions go
        // round.
        const int next = m == profile::kLastMission ? kRepeatFrom : m + 1;
        profile::set_int(profile::kMissionId, next);
        if (const MissionData_variables* e = catalogue_entry(next))
            loading = endflow::load_build_index(e->ConnectedSceneBuildID);
        // A scene without its next mission sends the player to the menus rather than
        // leaving them on this screen; the number has moved on, so the menus offer it.
        if (!loading) loading = endflow::load_menus();
    } else {
        engine::log::info(endflow::kCannotShift);
    }
    if (!loading) endflow::release_scene_exit();
    endflow::report_choice("Game_Complete_Next", "gameOverNextAds");
}

void MissionProgression_Script::DoOnRestart() {
    if (!endflow::claim_scene_exit("MissionProgression_Script")) return;
    endflow::play("Button_click_Audio_2");
    // The mission number stays, so the same mission starts again.
    if (!endflow::reload_active_scene()) endflow::release_scene_exit();
    endflow::report_choice(IsCompleteScreen() ? "Game_Complete_Restart" : "Game_Failed_Restart",
                           "gameOverRestartAds");
}

void MissionProgression_Script::DoOnHome() {
    if (!endflow::claim_scene_exit("MissionProgression_Script")) return;
    endflow::play("Button_click_Audio_2");
    if (IsCompleteScreen()) {
        const int m = profile::get_int(profile::kMissionId, 0);
        // The same limit as in the header's BackToMainMenuFun, so both ways to the menus advance
        // the number alike. A failed mission leaves it unchanged.
        if (m + 1 <= profile::kMissionsDone) profile::set_int(profile::kMissionId, m + 1);
    }
    if (!endflow::load_menus()) endflow::release_scene_exit();
    endflow::report_choice(IsCompleteScreen() ? "Game_Complete_Home" : "Game_Failed_Home", "gameOverHomeAds");
}
