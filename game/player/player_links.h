#pragma once
// The player's calls into other folders (zombies, score, rage, barrels, sounds, the
// cut-scene camera), gathered in one place so the weapons read as the game describes
// them and the folders stay loosely tied. Each call tolerates a missing receiver.

#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"

namespace player_links {

/// `OnShot_hit(damage, force)` of the body part's DismemberOnShot; true when it killed.
bool zombie_hit(engine::GameObject* part, float damage, float force);
/// `SetCountText()` of the Score_Script on `game_manager` (one kill).
void score_kill(engine::GameObject* game_manager);
/// `KillStreakTextSet(true)` of the scene's score: the player was hurt.
void score_player_hurt();
/// `MissionFailedSet()` of the scene's score.
void score_mission_failed();
/// After a bullet kill: `LastisKilled` of the RageMode_Script on `firer` or a parent while rage runs.
void rage_bullet_kill(engine::GameObject* firer);
/// `Barrel_hit(damage)` of the object's Barrel_script.
void barrel_hit(engine::GameObject* barrel, float damage);
/// `GetEnemyLife()` of the Enmy_Stats_Script on the object or its nearest parent.
/// False when there is none.
bool enemy_life(engine::GameObject* hit, float& life);
/// `PlaySound_Clip` of the scene's Audio_Manager.
void play_sound(std::string_view name, const engine::ClipRef& clip, bool check_if_playing);
/// The same, sounding from a place in the world.
void play_sound_at(std::string_view name, const engine::ClipRef& clip, bool check_if_playing, engine::Vec3 where);
/// `canrotate` of the scene's CameraRotate (the cut-scene orbit camera).
void set_cutscene_canrotate(bool on);

}  // namespace player_links
