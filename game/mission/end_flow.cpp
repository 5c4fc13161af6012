/*
 * Shared steps for leaving a mission scene and for reporting what happened in it. claim_scene_exit
 * lets one caller through until the claim is released or goes away with its scene; the load
 * functions do not check it, so a caller has to claim first. Reports go to the RemoteValues facade
 * when usable_facade gives one, and to the second analytics in either case.
 */
#include "game/mission/end_flow.h"

#include <string>

#include "ads/RemoteValues.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/common/profile_keys.h"
#include "sdk/analytics/event_reporter.h"
#include "shell/Audio_Manager.h"
#include "shell/LeverLoader_Script.h"

namespace game::endflow {

namespace {
// Lives in the scene being left, so it goes away with it and the next scene starts unclaimed.
engine::Ref<engine::GameObject> exit_claim;
}  // namespace

void play(std::string_view sound) {
    if (Audio_Manager* am = engine::find_object_of_type<Audio_Manager>())
        am->PlaySound(sound);
    else
        engine::log::warning(engine::str("no audio manager in the scene for ", sound));
}

// The marker object is the claim: the first call gets true, later ones false while it lives. A
// marker already waiting to be destroyed counts as gone, so the exit can be claimed again.
bool claim_scene_exit(std::string_view who) {
    if (exit_claim && !exit_claim->destroy_pending()) {
        engine::log::info(engine::str(who, ": the scene is already being left"));
        return false;
    }
    engine::GameObject* marker = engine::GameObject::create("SceneExitClaim");
    marker->set_active(false);
    exit_claim = marker;
    return true;
}

void release_scene_exit() {
    if (exit_claim) engine::destroy(exit_claim.get());
    exit_claim.reset();
}

bool load_menus() {
    engine::SceneManager& scenes = engine::World::current().scenes();
    // Checked before the loader is tried, because that path returns true without looking at the
    // outcome of LoadLevel.
    if (!scenes.has_scene(kMenuScene)) {
        engine::log::error(engine::str("scene '", kMenuScene, "' is not in the build"));
        return false;
    }
    if (auto* loader = engine::find_object_of_type<LeverLoader_Script>()) {
        loader->LoadLevel(kMenuScene, engine::LoadSceneMode::Single);
        return true;
    }
    // Without the loader the player would be left on the end screen for good.
    engine::log::error("no LeverLoader_Script in the scene; loading the menus directly");
    return scenes.load_scene(kMenuScene, engine::LoadSceneMode::Single);
}

bool load_build_index(int build_index) {
    return engine::World::current().scenes().load_scene(build_index, engine::LoadSceneMode::Single);
}

bool reload_active_scene() {
    engine::SceneManager& scenes = engine::World::current().scenes();
    return scenes.load_scene(scenes.active_scene().build_index, engine::LoadSceneMode::Single);
}

bool ads_removed() { return game::profile::get_int(game::profile::kPlayerIAPRemoveAds, 0) != 0; }

// Null when ads are removed or no instance exists, so ad removal also stops the events sent
// through the facade, not only the ads.
RemoteValues* usable_facade() {
    if (ads_removed()) return nullptr;
    return RemoteValues::Instance.get();
}

void second_analytics(std::string_view event) {
    sdk::analytics::EventReporter::report_event(event);
    sdk::analytics::EventReporter::send_events_buffer();
}

// An empty placement logs the event alone. A missing facade is noted in the log only when ad
// removal is not the reason for it.
void report_choice(std::string_view event, std::string_view placement) {
    if (RemoteValues* facade = usable_facade()) {
        facade->LogCustomEvent(std::string(event));
        // The placements are the facade's named operations ("gameOverNextAds", ...).
        if (!placement.empty() && !facade->call(placement))
            engine::log::error(engine::str("RemoteValues has no placement ", placement));
    } else if (!ads_removed()) {
        engine::log::info(engine::str("no RemoteValues: skipped ", event));
    }
    second_analytics(event);
}

}  // namespace game::endflow
