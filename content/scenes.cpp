/*
 * Connects each scene name and build index to the function that fills the scene when it loads. The
 * two mission scenes start the ad services first, then build their level, and catch a bad data
 * table inside the callback so that loading goes on. The street level also times its build and
 * keeps one figure for street_level_load_ms.
 */
#include "content/scenes.h"

#include <chrono>

#include "content/controller/controller_scene.h"
#include "content/levels/story_level.h"
#include "content/levels/street_level.h"
#include "content/menu/ad_services.h"
#include "content/menu/menu_scenes.h"
#include "engine/core/log.h"
#include "game/common/table_reader.h"

namespace content {

namespace {
// Milliseconds; negative means no street build has finished. A build that throws game::DataError
// leaves it negative, so the next one that succeeds is recorded instead.
double g_street_load_ms = -1.0;
}

double street_level_load_ms() { return g_street_load_ms; }

void register_scenes(engine::World& world) {
    register_menu_scenes(world);  // 0 "Splash", 1 "UI_Screen"
    engine::SceneManager& scenes = world.scenes();
    scenes.register_scene({kStoryLevelScene, kStoryLevelBuildIndex, [](const engine::Scene&) {
                               try {
                                   ensure_ad_services();  // a game started in a mission
                                   build_story_level();
                               } catch (const game::DataError& e) {
                                   // Only game::DataError stops here; another kind of exception
                                   // leaves the callback.
                                   engine::log::error(e.what());
                               }
                           }, {}});
    scenes.register_scene({kStreetLevelScene, kStreetLevelBuildIndex, [](const engine::Scene&) {
                               try {
                                   ensure_ad_services();
                                   // The clock starts after ensure_ad_services, so the figure
                                   // covers the level alone.
                                   const auto t0 = std::chrono::steady_clock::now();
                                   build_street_level();
                                   // The first build of a run is the cold one: textures decoded,
                                   // meshes and navigation built.
                                   const double ms = std::chrono::duration<double, std::milli>(
                                                         std::chrono::steady_clock::now() - t0).count();
                                   if (g_street_load_ms < 0.0) g_street_load_ms = ms;
                               } catch (const game::DataError& e) {
                                   engine::log::error(e.what());
                               }
                           }, {}});
    scenes.register_scene({kControllerScene, kControllerBuildIndex,
                           [](const engine::Scene&) { build_controller(); }, {}});
}

}  // namespace content
