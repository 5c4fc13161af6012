#pragma once
// What the mission levels share: primitive boxes and parts, the light and fog, the scene's
// sound table, the areas' dressing and spawn boxes, the game manager (spawner and score),
// the player rig with its rage, the mission heads-up display, the end screens and pause
// menu wired to them, the mission entries, the cut-scene camera and its wiring, and the
// loader that adds the touch controls. Each level builds its own ground and areas around
// these, and hands back its LevelParts.
//
// Layout of the shared gameplay objects:
//   FPSScreen          hidden by the pause menu; holds the two heads-up canvases
//     HUD              the player rig's (health, ammo, weapon, heal and twist buttons)
//     MissionHUD       kills, waves, streaks, banners, rage meters and buttons, pause button
//   GameManager        Zombie_Spawner, Score_Script; hidden until the intro ends

#include <string>
#include <string_view>
#include <vector>

#include "content/levels/street_level_table.h"
#include "content/mission_ui/mission_ui.h"
#include "content/player/player_prefabs.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "game/common/layers_and_tags.h"
#include "game/mission/mission_tables.h"

class Audio_Manager;
class GameMission_DataManger_Script;
class LeverLoader_Script;
class RageMode_Script;
class Score_Script;
class Zombie_Spawner;
class playerrotate;
class MissionCanves_Manager_script;
class MissionData_Loader_Script;
class Mission_manager;

namespace game {
struct MissionTables;
struct MissionSetupRow;
}

namespace engine {
class Button;
}

namespace intro {
class CutScene;
}

namespace content::level {

/// A level material. Known names (brick, concrete, asphalt, rust, wood, cloth...) get
/// their painted textures laid on the world, tinted so that on average they keep `colour`.
engine::MaterialRef material(const char* name, engine::Vec3 colour, bool unlit = false);
/// A material with the painted texture `tex` (tools/texgen's name), one tile every
/// `metres`, tinted towards `colour` (Vec3(1) keeps the painted colours).
engine::MaterialRef textured(const char* name, const char* tex, float metres, engine::Vec3 colour);
/// The profile's graphics quality.
engine::Quality quality();

/// A visible box; with `solid` it also gets a static collider (so bullets and zombies meet
/// it and the navigation mesh goes round it).
engine::GameObject* box(engine::Transform* parent, const std::string& name, engine::Vec3 centre, engine::Vec3 size,
                        const engine::MaterialRef& m, bool solid = true, float yaw = 0.0f,
                        std::string_view surface = game::tags::kConcrete);
/// A visual part placed in its parent's space (no collider).
engine::GameObject* part(engine::Transform* parent, const std::string& name, engine::PrimitiveType type,
                         engine::Vec3 local, engine::Vec3 scale, const engine::MaterialRef& m,
                         engine::Vec3 euler = engine::Vec3(0.0f));
/// Same look on every run: sizes that come from a position, not the game's generator.
float hash01(int i, int salt);

/// The sun under `parent`, and the scene's ambient light and fog.
engine::GameObject* apply_lighting(const LevelLighting& l, engine::Transform* parent);

Audio_Manager* build_audio(const std::vector<StreetSound>& rows);

struct GameManager {
    engine::GameObject* root = nullptr;
    Zombie_Spawner* spawner = nullptr;
    Score_Script* score = nullptr;
};
/// Hidden until the intro ends: the spawner sizes its first wave when first shown, after
/// the mission start has copied the mission's counts in.
GameManager build_game_manager();

struct Player {
    PlayerRig rig;
    RageMode_Script* rage = nullptr;
};
/// The rig, hidden (the intro shows it), with the player slot and rage on its view.
Player build_player(engine::Vec3 position, float yaw, const GameManager& gm);

struct MissionHud {
    engine::GameObject* fps_screen = nullptr;  // parent of both heads-up canvases
    engine::GameObject* root = nullptr;        // the mission's canvas, hidden
    engine::Button* rage_left = nullptr;
    engine::Button* rage_right = nullptr;
    std::vector<engine::GameObject*> left_set;   // what sits on the left with a left-hand set
    std::vector<engine::GameObject*> right_set;
};
/// The mission's canvas wired to the score and rage; the player's HUD moves under the
/// same FPSScreen so that pausing hides both.
MissionHud build_mission_hud(Score_Script& score, RageMode_Script* rage, engine::GameObject* player_hud);

struct EndAndPause {
    mission_ui::MissionEndUi end;
    mission_ui::PauseMenu pause;
    MissionCanves_Manager_script* canvas_manager = nullptr;
    engine::Button* pause_button = nullptr;
};
/// The end screens handed to the score, the pause menu over the heads-up display with the
/// level's control sets and rage buttons, and the pause button on the mission's canvas.
EndAndPause build_end_and_pause(Score_Script& score, const MissionHud& hud, Audio_Manager* audio);

struct Loader {
    LeverLoader_Script* loader = nullptr;
    engine::GameObject* screen = nullptr;
};
/// The loading screen and the loaders that add "Controller" when the level starts.
Loader build_loader();

/// The mission catalogue, as the menu scene holds it: a scene started without the menus
/// (a direct load, the autoplay, a test) needs it for the reward and the next mission's
/// scene. The holder's first-instance rule decides when it wakes: after the menus (or an
/// earlier level) this copy removes itself, otherwise it takes the slot and survives loads.
MissionData_Loader_Script* build_catalogue_holder(const game::MissionTables& missions);

/// Where a mission's extras stand: its area's origin, the area's ground boxes (x, z in the
/// area), and how far in front of the area's far end (`depth`) the venom zombies wait.
struct ExtrasPlace {
    engine::Vec3 origin{0.0f};
    std::vector<engine::Vec2> ground_boxes;
    float depth = 0.0f;
    float venom_back = 5.0f;
};
/// The extras a mission places itself, in a hidden group under `parent` that its start
/// shows: the venom zombies (the spawner never makes them), the boss of a boss fight (set
/// on `mm`), and the first wave's head start (OffsetZombies), which the spawner counts as
/// already out and does not make, so without them the wave could never be cleared.
/// Null when the mission has none, unless `always`.
engine::GameObject* build_mission_extras(const game::MissionSetupRow& row, const ExtrasPlace& at,
                                         const std::string& name, engine::Transform* parent, Mission_manager* mm,
                                         bool always = false);

/// What every mission entry of a level points at.
struct MissionTargets {
    Zombie_Spawner* spawner = nullptr;
    engine::GameObject* player = nullptr;
    playerrotate* look = nullptr;
};
/// A `Mission_manager` for `mission` under the bootstrap object, with its player start, its
/// set-up record and the area's spawn boxes.
Mission_manager* add_mission_entry(engine::GameObject* bootstrap, int mission, const game::MissionSetupRow& row,
                                   const std::vector<engine::Ref<engine::GameObject>>& boxes,
                                   const MissionTargets& targets);

/// The mission bootstrap ("GameMissionData"), with a slot for every mission.
struct Bootstrap {
    engine::GameObject* root = nullptr;
    GameMission_DataManger_Script* boot = nullptr;
};
Bootstrap build_bootstrap();

/// The intros' camera ("CutSceneCamera"), inactive until the bootstrap shows it, drawing
/// over the world with the level's fog colour behind, its animator running `controller`.
struct CutSceneCamera {
    engine::GameObject* root = nullptr;
    engine::Animator* anim = nullptr;
};
CutSceneCamera build_cut_scene_camera(engine::Vec3 fog_colour, engine::AnimatorControllerRef controller);

/// A camera flight through `keys` (times as shares of `length`, positions from `origin`),
/// added to `c` as a state that plays while the animator flag `flag` is set and goes back to
/// "Idle" when it is cleared. Returns the clip, for its events.
engine::AnimationClipRef add_camera_flight(engine::AnimatorController& c, const std::string& flag,
                                           const std::string& clip_name, float length,
                                           const std::vector<RunInKey>& keys, engine::Vec3 origin);

// [SECTION] what both levels build and hand back

/// The parts both levels make; tests and later pieces find them here.
struct LevelParts {
    engine::GameObject* environment = nullptr;
    engine::GameObject* sun = nullptr;
    std::vector<engine::GameObject*> areas;  // one root per area, table order
    std::vector<engine::GameObject*> spawn_boxes;
    std::vector<engine::GameObject*> barrels;
    Audio_Manager* audio = nullptr;
    engine::GameObject* game_manager = nullptr;
    Score_Script* score = nullptr;
    Zombie_Spawner* spawner = nullptr;
    engine::GameObject* player = nullptr;
    playerrotate* look = nullptr;
    engine::GameObject* hud = nullptr;          // the player rig's
    engine::GameObject* mission_hud = nullptr;  // kills, waves, streaks, banners, rage
    engine::GameObject* fps_screen = nullptr;   // both heads-up canvases; pausing hides it
    engine::GameObject* end_screens = nullptr;  // the end screens' canvas
    mission_ui::MissionEndUi end_ui;
    mission_ui::PauseMenu pause;
    engine::Button* pause_button = nullptr;
    GameMission_DataManger_Script* bootstrap = nullptr;
    Mission_manager* missions[game::kMissionCount] = {};
    engine::GameObject* cut_scene_camera = nullptr;
    engine::Animator* camera_anim = nullptr;
    LeverLoader_Script* loader = nullptr;
    engine::GameObject* loading_screen = nullptr;
};

/// Where mission `mission`'s area stands: its player start, on the ground.
engine::Vec3 area_origin(const game::MissionTables& missions, int mission);

/// The "Environment" root with the sun, the light and fog, and the navigation system (the
/// mesh is built from the scene's static colliders once the builder is done).
engine::GameObject* begin_level(LevelParts& out, const LevelLighting& lighting);
/// An area's root ("Area_<name>") at `origin` under the environment, added to `out.areas`.
engine::GameObject* area_root(LevelParts& out, const std::string& name, engine::Vec3 origin);

/// The dressing's materials, each level's own colours.
struct PropLook {
    engine::MaterialRef charred, rust, glass_dark, concrete, sandbag, wood, metal, lamp;
};
/// How a level reads its dressing table.
struct DressingStyle {
    bool stacked_crates = false;  // a crate row's height: how many stacked, or how high one sits
    bool lit_lamps = false;       // lamp posts cast light on the ground under them
};
/// Burnt cars, barricades, crates, lamp posts and manhole covers (over the underground
/// boxes) in the area under `area`, from its origin `o`.
void dress_area(const PropLook& look, engine::Transform* area, engine::Vec3 o, const AreaDressing& d,
                const DressingStyle& style);
/// A burnt-out car standing at `at`, turned by `yaw` degrees; its body is solid.
void burnt_car(const PropLook& look, engine::Transform* parent, engine::Vec3 at, float yaw);
/// A lamp post standing at `at`; a lit one lights the ground under it.
engine::GameObject* lamp_post(const PropLook& look, engine::Transform* parent, engine::Vec3 at, bool lit);
/// The walkway across an area, `z` in and `height` up: its underside is the ceiling the
/// ceiling boxes hang in.
void walkway(const PropLook& look, engine::Transform* area, engine::Vec3 o, float half_width, float z, float height);

/// The area's spawn boxes (ground, ceiling, underground) under `area`, added to
/// `out.spawn_boxes` and to `area_boxes` (the area's mission gets those), and its barrels.
void place_spawn_boxes_and_barrels(LevelParts& out, const AreaDressing& d, engine::Vec3 o, engine::Transform* area,
                                   std::vector<engine::Ref<engine::GameObject>>& area_boxes);

/// The game manager, held in `out`.
GameManager add_game_manager(LevelParts& out);

struct PlayerAndHud {
    Player player;
    MissionHud hud;
};
/// The rig at the first mission's start, the mission's canvas with the minimap, the end
/// screens and the pause menu, held in `out`. Needs the game manager.
PlayerAndHud add_player_and_hud(LevelParts& out, const game::MissionSetupRow& first);

/// A mission entry for each area, on the bootstrap; `out.bootstrap` and `out.missions`.
struct MissionArea {
    int mission = 0;
    std::string name;
    ExtrasPlace at;
    const std::vector<engine::Ref<engine::GameObject>>* boxes = nullptr;
    bool always_extras = false;  // a group for the extras even when the mission places none
};
/// Returns each area's extras group (null where it has none), in the areas' order.
std::vector<engine::GameObject*> add_missions(LevelParts& out, const game::MissionTables& missions,
                                              const std::vector<MissionArea>& areas);

/// The cut-scene camera, held in `out` and handed to the bootstrap.
CutSceneCamera add_cut_scene_camera(LevelParts& out, engine::Vec3 fog_colour, engine::AnimatorControllerRef controller);
/// The letterbox bars flush with the screen's top and bottom edges, shown only during a
/// cut-scene.
engine::GameObject* build_letterbox();
/// The cut-scene canvas' Skip button, top right.
engine::Button* skip_button(engine::Transform* canvas, const std::string& name);
/// A cut-scene on the camera, switched off until the bootstrap switches it on; it hides the
/// gameplay objects while it runs and shows `shown`.
void wire_cut_scene(intro::CutScene& scene, const LevelParts& out, const CutSceneCamera& camera,
                    engine::GameObject* canvas, engine::Button* skip, std::vector<engine::GameObject*> shown,
                    const engine::ClipRef& music);

/// The loader that adds the touch controls and the mission catalogue holder, last.
void finish_level(LevelParts& out, const game::MissionTables& missions);

}  // namespace content::level
