#pragma once
// The story level: the overrun city district of missions 0 to 4, one walled area per
// mission, 80 m apart along X: the clinic ward where the tutorial starts (its two doors
// burst open in the intro), prison Z01, the city corner with the garage shutter, the long
// bridge, and the rail yard with the crashed helicopter and the boss. Shared with the
// street level (level_kit.h): the dressing (cars, barricades, crates, lamps, walkways), the
// spawn boxes and barrels, the player rig, game manager, heads-up display, end screens,
// pause menu, mission entries, the cut-scene camera and the touch-controls loader. Its own:
// the walled areas, the five level intros, their canvas and camera flights, the doors and
// shutter, and the tutorial.

#include <vector>

#include "content/levels/level_kit.h"
#include "content/levels/story_level_table.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "game/mission/mission_tables.h"

class CutScene_HelperScript;
class Tutorial_script;
class TypeWritterEffect_Script;

namespace engine {
class Behaviour;
class Button;
class Text;
}  // namespace engine

namespace content {

inline constexpr const char* kStoryLevelScene = "City_Story";

/// Object names for scripts and the bot.
inline constexpr const char* kIntroSkipButton = "IntroSkipBTN";
inline constexpr const char* kIntroDialogueText = "IntroDialogueText";

/// What the builder made; tests and later pieces find the parts here.
struct StoryLevel : level::LevelParts {
    engine::Behaviour* intros[5] = {};  // Tutorial_CutScene_script .. TrainCut_Scene_Script
    engine::GameObject* intro_canvas = nullptr;
    engine::Text* dialogue = nullptr;
    TypeWritterEffect_Script* title = nullptr;
    engine::Button* skip = nullptr;
    CutScene_HelperScript* helper = nullptr;
    engine::Animator* doors[2] = {};
    engine::Animator* shutter = nullptr;
    engine::GameObject* intro_zombies[3] = {};
    Tutorial_script* tutorial = nullptr;
    engine::GameObject* tutorial_canvas = nullptr;
};

/// Builds the level into the scene being built from data/story_level.json and
/// data/missions.json. A bad table throws game::DataError before anything is built.
StoryLevel build_story_level();
StoryLevel build_story_level(const StoryLevelTable& level, const game::MissionTables& missions);

/// The intro camera's controller: an idle state and one flight per area, entered while its
/// flag ("LV1" for mission 0 .. "LV5" for mission 4) is set, each starting its intro's
/// dialogue routines by event at the table's moments.
engine::AnimatorControllerRef intro_controller(const StoryLevelTable& level, const game::MissionTables& missions);

}  // namespace content
