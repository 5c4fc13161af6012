/*
 * Takes a mission number from the profile to a running intro: start gets the number, lets the
 * matching Mission_manager set the level up, then picks the intro behaviour on the cut-scene
 * camera and enables it. Enabling is the whole hand-over, since the intro's on_enable begins the
 * cut-scene, so whatever an intro reads must be in place before that.
 */
#include "game/mission/GameMission_DataManger_Script.h"

#include "engine/platform/prefs.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/common/gun_roster.h"
#include "game/common/profile_keys.h"
#include "game/cutscenes/BridgeCut_Scene_Script.h"
#include "game/cutscenes/CityCut_Scene_Script.h"
#include "game/cutscenes/CutScene_HelperScript.h"
#include "game/cutscenes/PrisonCut_Scene_Script.h"
#include "game/cutscenes/RunIN_CutScene_ForAll_Script.h"
#include "game/cutscenes/TrainCut_Scene_Script.h"
#include "game/cutscenes/Tutorial_CutScene_script.h"

namespace {

// A missing helper is logged and returned as null; the callers then skip the doors or the shutter
// and still switch the intro on.
CutScene_HelperScript* scene_helper() {
    auto* h = engine::find_object_of_type<CutScene_HelperScript>(true);
    if (!h) engine::log::error("GameMission_DataManger_Script: no CutScene_HelperScript in the scene");
    return h;
}

}  // namespace

void GameMission_DataManger_Script::start() { StartNextMission(); }

void GameMission_DataManger_Script::StartNextMission() {
    const int m = game::profile::mission_first_run_setup();
    if (m >= 0 && m < static_cast<int>(Missions.size()) && Missions[static_cast<std::size_t>(m)]) {
        Missions[static_cast<std::size_t>(m)]->StartingLevel();
    } else {
        // A scene that does not host this mission is left as it is rather than crashing.
        engine::log::error(
            engine::str("GameMission_DataManger_Script: this scene has no Mission_manager for mission ", m));
    }
    // Runs even when no manager was found, so the intro does not depend on Missions being filled.
    StartCutScene_Helper(m);
}

void GameMission_DataManger_Script::StartCutScene_Helper(int m_id) {
    // Keeps the default branch below to missions from 5 up, as negative numbers stop here and the
    // cases cover 0 to 4.
    if (m_id < 0 || m_id > game::profile::kLastMission) {
        engine::log::info("No Mission Avaiable");
        return;
    }
    if (!CutSceneCamera) {
        engine::log::error("GameMission_DataManger_Script: no cut-scene camera");
        return;
    }
    engine::GameObject* cam = CutSceneCamera.get();

    // Switching the intro on is what starts it.
    auto switch_on = [&](engine::Behaviour* intro, const char* what) {
        cam->set_active(true);
        if (intro)
            intro->set_enabled(true);
        else
            engine::log::error(
                engine::str("GameMission_DataManger_Script: the cut-scene camera has no ", what));
    };

    switch (m_id) {
        case 0:
            if (auto* h = scene_helper()) h->ActiveDoorsFor_TutorialCutScene();
            switch_on(cam->get_component<Tutorial_CutScene_script>(), "Tutorial_CutScene_script");
            {
                engine::Prefs::Transaction t;
                // The catch sits inside the transaction's scope, so commit is still reached when
                // reading the roster or granting a gun throws a standard exception, and the
                // mission goes on without the remaining guns.
                try {
                    for (const game::RosterGun& g : game::gun_roster().guns)
                        if (g.tutorial) game::profile::grant_gun(g.slot);
                } catch (const std::exception& e) {
                    engine::log::error(engine::str("GameMission_DataManger_Script: the tutorial hands over no guns: ", e.what()));
                }
                t.commit();
            }
            break;
        case 1:
            switch_on(cam->get_component<PrisonCut_Scene_Script>(), "PrisonCut_Scene_Script");
            break;
        case 2:
            if (auto* h = scene_helper()) h->ActiveShutterFor_CityCorner1();
            switch_on(cam->get_component<CityCut_Scene_Script>(), "CityCut_Scene_Script");
            break;
        case 3:
            switch_on(cam->get_component<BridgeCut_Scene_Script>(), "BridgeCut_Scene_Script");
            break;
        case 4:
            switch_on(cam->get_component<TrainCut_Scene_Script>(), "TrainCut_Scene_Script");
            break;
        default: {  // 5..9: one run-in, its animation chosen by name
            auto* run_in = cam->get_component<RunIN_CutScene_ForAll_Script>();
            // Set before switch_on, because on_enable reads it at once to raise the animator flag:
            // mission 5 gives "RLV1", mission 9 gives "RLV5".
            if (run_in) run_in->RunInLevel = "RLV" + std::to_string(m_id - 4);
            switch_on(run_in, "RunIN_CutScene_ForAll_Script");
            break;
        }
    }
}
