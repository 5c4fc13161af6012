#pragma once
// The player rig, its fourteen weapons and their effects, built from primitive meshes.
//
// Rig layout (root "playerController", tag "Player", layer game::layers::kPlayer):
//   playerController   CharacterController, playercontroller, playerrotate, weaponselector,
//                      footstep and one-shot AudioSources
//     RecoilCamera     main Camera (tag "MainCamera"), camerarotate, heal distortion filter
//       RayFirer       raycastfire (bullets start here, along the view)
//       Head           head Animator ("isFiring", "jump", "grounded", "speed")
//       WeaponCamera   Camera drawing only game::layers::kWeapon, on top of the world
//         WeaponRoot   weapon Animator, WeaponSway
//           Gun_0 .. Gun_13 (each model with its paints Gun_N_Paint_K, the menus' paints, worn as
//           stored), GrenadeThrower (throwgrenade), MeleeRig (InsulinHandlerScript)
//     DeadCamPos       where the death camera appears
//     RightSide, LeftSide   side triggers with DamageSide_Script
//   HUD (a Canvas, separate root): health, ammo, grenade and heal texts, health bar,
//   weapon icon, aim marker, notices, damage-indicator holder (DI_System), scratch panel,
//   weapon-switch, heal and twist buttons, heal kit (Health_up_script).

#include <cstdint>
#include <string>

#include "content/player/gun_table.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "game/common/layers_and_tags.h"

class playercontroller;
class playerrotate;
class camerarotate;
class weaponselector;
class raycastfire;
class throwgrenade;
class Health_up_script;
class DI_System;

namespace engine {
class Button;
}

namespace content {

// ---- effect templates
engine::Prefab tracer_prefab();
/// The impact of a surface tag ("Untagged", "concrete", "wood", "metal", "water", "glass",
/// "nodecal", "flesh"): a short burst in the surface's colour and a small mark.
engine::Prefab impact_prefab(const std::string& surface);
engine::Prefab casing_prefab();
engine::Prefab explosion_prefab();
engine::Prefab dust_prefab();
/// A hand grenade or launcher round: explodes on its first contact. It wears the effect
/// model `model` (tools/gungen's "grenade_hand" or "grenade_round") round a ball of `radius`.
engine::Prefab grenade_prefab(engine::GameObject* game_manager, float radius = 0.07f, const std::string& model = "grenade_hand");
engine::Prefab arrow_prefab(engine::GameObject* game_manager);
engine::Prefab death_camera_prefab();
engine::Prefab damage_indicator_prefab();
engine::Prefab scratch_prefab();
/// The object venom zombies throw (Thrown_obj_Script), tagged "ThownObj".
engine::Prefab thrown_object_prefab();

struct PlayerRigOptions {
    engine::Vec3 position{0.0f};
    float yaw = 0.0f;
    engine::GameObject* game_manager = nullptr;  // holds the Score_Script
    const GunTable* guns = nullptr;              // null: data/guns.json
    bool hud = true;
};

struct PlayerRig {
    engine::GameObject* root = nullptr;
    engine::GameObject* hud = nullptr;
    playercontroller* controller = nullptr;
    playerrotate* look = nullptr;
    camerarotate* pitch = nullptr;
    weaponselector* selector = nullptr;
    raycastfire* firer = nullptr;
    throwgrenade* grenades = nullptr;
    Health_up_script* heal = nullptr;
    DI_System* indicators = nullptr;
    std::vector<engine::GameObject*> weapons;  // one per gun of the table, by gun number
    engine::GameObject* melee = nullptr;
    engine::Button* heal_button = nullptr;
    engine::Button* switch_button = nullptr;
    engine::Button* twist_button = nullptr;
};

/// Builds the rig in the scene being built (or the active one). Gun stats come from the
/// table; a bad table throws game::DataError before anything is built.
PlayerRig build_player_rig(const PlayerRigOptions& options);

}  // namespace content
