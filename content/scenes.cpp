#include "content/scenes.h"

#include "content/controller/controller_scene.h"
#include "content/levels/story_level.h"
#include "content/levels/street_level.h"
#include "content/menu/ad_services.h"
#include "content/menu/menu_scenes.h"
#include "engine/core/log.h"
#include "game/common/table_reader.h"

namespace content {

void register_scenes(engine::World& world) {
    register_menu_scenes(world);  // 0 "Splash", 1 "UI_Screen"
    engine::SceneManager& scenes = world.scenes();
    scenes.register_scene({kStoryLevelScene, kStoryLevelBuildIndex, [](const engine::Scene&) {
                               try {
                                   ensure_ad_services();  // a game started in a mission
                                   build_story_level();
                               } catch (const game::DataError& e) {
                                   engine::log::error(e.what());
                               }
                           }, {}});
    scenes.register_scene({kStreetLevelScene, kStreetLevelBuildIndex, [](const engine::Scene&) {
                               try {
                                   ensure_ad_services();
                                   build_street_level();
                               } catch (const game::DataError& e) {
                                   engine::log::error(e.what());
                               }
                           }, {}});
    scenes.register_scene({kControllerScene, kControllerBuildIndex,
                           [](const engine::Scene&) { build_controller(); }, {}});
}

}  // namespace content
