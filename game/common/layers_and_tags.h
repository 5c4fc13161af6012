#pragma once
// Layers and tags with fixed meanings across the game. Scenes, weapons and zombies all
// agree on these, so they live in one place.

#include <cstdint>
#include <string_view>

#include "engine/ui/ui_layer.h"

namespace game {

/// Physics and camera layers. Every layer number of the game is defined here.
namespace layers {
inline constexpr int kDefault = 0;         // level geometry
inline constexpr int kUi = engine::kUiLayer;  // canvases and their widgets
inline constexpr int kWeapon = 8;          // the carried weapon models, drawn by the weapon camera
inline constexpr int kPlayer = 9;          // the player's body; zombies look for it there
inline constexpr int kPlayerShot = 10;     // the player's own arrows and grenades: never strike the player
// The side triggers that feel a zombie's touch: off the player's layer, so they do not make
// the player look larger to the zombies that look for it there.
inline constexpr int kPlayerSides = 11;
inline constexpr int kEnemy = 14;          // zombies and soldiers
inline constexpr int kBulletStopper = 24;  // stops a bullet, no effect at all
inline constexpr int kSpawnDetected = 26;  // collected by the spawning-point detector
// The menu scene's showcase cameras; that scene has no player, so the numbers are free there.
inline constexpr int kMenuGunModel = 9;
inline constexpr int kMenuMap = 10;

/// Everything bullets and crosshair rays may hit: all but the player's own body, the
/// weapon models and the spawning-point detector layer.
inline constexpr std::uint32_t kBulletMask = ~((1u << kWeapon) | (1u << kPlayer) | (1u << kSpawnDetected));
}  // namespace layers

namespace tags {
inline constexpr std::string_view kUntagged = "Untagged";
inline constexpr std::string_view kZombie = "Zombie";
inline constexpr std::string_view kZombieHead = "ZombieHead";
inline constexpr std::string_view kBarrel = "Barrel";
inline constexpr std::string_view kThownObj = "ThownObj";
inline constexpr std::string_view kPlayer = "Player";
inline constexpr std::string_view kBuildingGlint = "BuildingGlint";
// Surfaces that pick a bullet's impact effect.
inline constexpr std::string_view kConcrete = "concrete";
inline constexpr std::string_view kNodecal = "nodecal";
inline constexpr std::string_view kMetal = "metal";
inline constexpr std::string_view kWood = "wood";
inline constexpr std::string_view kWater = "water";
inline constexpr std::string_view kGlass = "glass";
inline constexpr std::string_view kFlesh = "flesh";
inline constexpr std::string_view kHitBox = "HitBox";
inline constexpr std::string_view kHeadshot = "Headshot";
}  // namespace tags

}  // namespace game
