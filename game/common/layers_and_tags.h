#pragma once
// Layers and tags with fixed meanings across the game. Scenes, weapons and zombies all
// agree on these, so they live in one place.

#include <string_view>

namespace game {

namespace layers {
inline constexpr int kEnemy = 14;          // zombies and soldiers
inline constexpr int kBulletStopper = 24;  // stops a bullet, no effect at all
inline constexpr int kSpawnDetected = 26;  // collected by the spawning-point detector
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
