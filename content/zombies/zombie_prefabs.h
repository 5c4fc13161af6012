#pragma once
// Zombie content built from primitive meshes: the prefabs of every zombie kind, their
// animator controllers, spawn boxes and exploding barrels.
//
// A humanoid zombie: root on layer 14 (stats, movement, agent, animator, props), body
// parts tagged "Zombie" (the head "ZombieHead") with colliders and DismemberOnShot;
// detachable arms and legs drop a severed piece and bleed from the stump. On a model the
// parts ride its animated bones, and an ordinary humanoid dies into a ragdoll of its skeleton.

#include <memory>
#include <string>

#include "content/zombies/zombie_kinds.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace content {

/// The animator controller of a kind: states, parameters, the blow and throw events.
engine::AnimatorControllerRef zombie_controller(const ZombieKind& kind);

/// The prefab of a kind (the same factory for all of them).
engine::Prefab zombie_prefab(const ZombieKind& kind);
engine::Prefab zombie_prefab(const std::string& kind_name);
engine::Prefab homeless_zombie();
engine::Prefab mech_zombie();
engine::Prefab runner_zombie();
engine::Prefab dog_zombie();
engine::Prefab bat_zombie();
engine::Prefab venom_zombie();
engine::Prefab boss_zombie();

enum class SpawnBoxKind { Ground, Ceiling, UnderGround };
engine::GameObject* spawn_box(engine::Vec3 position, SpawnBoxKind kind, engine::Transform* parent = nullptr);

/// An exploding barrel reporting its kills to the Score_Script on `game_manager`.
engine::GameObject* exploding_barrel(engine::Vec3 position, engine::GameObject* game_manager,
                                     engine::Transform* parent = nullptr);

/// Floating text (a Text below the root) that removes itself after `seconds`.
/// Pop-up texts ("Head Shot", streak announcements) stack in rows above the crosshair,
/// on the 1280 x 720 reference canvas.
inline constexpr float kPopupFirstRowY = 70.0f;
inline constexpr float kPopupRowStep = 46.0f;
inline constexpr engine::Vec2 kPopupSize{520.0f, 44.0f};
engine::Prefab floating_text_prefab(float seconds = 1.5f);

}  // namespace content
