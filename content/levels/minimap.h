#pragma once
// The mission's minimap: a camera high above the player looking straight down, turned with
// the player's heading (Minimap_Script), drawn into a square frame in the heads-up display's
// top-left corner, under the health bar. It lives under the mission's canvas, so it shows
// only in play (not during an intro or the pause menu; the end screens cover it).
//
//   MissionHUD
//     MinimapFrame        where the map shows (reference pixels), with the player's mark
//       MinimapPlayer
//     MinimapCamera       Camera, Minimap_Script, MinimapView

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace content::level {

inline constexpr engine::Vec2 kMinimapOffset{20.0f, -64.0f};  // from the top-left corner
inline constexpr float kMinimapSize = 140.0f;
inline constexpr float kMinimapMetres = 22.0f;  // half the ground the map shows

/// Keeps the camera's viewport on the frame's place on screen, whatever the screen's shape.
class MinimapView : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> frame;
    engine::Ref<engine::Camera> camera;
    void late_update() override;
};

/// Builds the minimap under `mission_hud` following `player`; returns the camera's object.
engine::GameObject* build_minimap(engine::GameObject* mission_hud, engine::Transform* player);

}  // namespace content::level
