#pragma once
// The touch-controls scene "Controller", added on top of every mission scene: a move
// stick, a look pad and the action buttons, on the sides the player chose in settings.
//
//   TouchControls        canvas, ControlsFollowPlayer
//     Controls           what a finger touches; hidden while the player is not in play
//       LookPad MoveStick(MoveStickKnob) <Button>Button(<Button>Label) ...

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

class playercontroller;

namespace content {

inline constexpr const char* kControllerScene = "Controller";
/// Drawn above the heads-up display so the controls take the touches they cover.
inline constexpr int kControllerSortOrder = 20;

/// The profile's "Player_controlSet": 1 puts the stick on the right, anything else
/// (0, or a value the settings never write) on the left.
bool stick_on_right(int control_set);

/// Where the grenade button sits with the stick on the left: offset of its bottom-right
/// corner from the screen's bottom-right corner, and its size. The heads-up display puts
/// the grenade count on top of it (mirrored with the stick on the right).
inline constexpr engine::Vec2 kGrenadeButtonOffset{-60.0f, 360.0f};
inline constexpr float kGrenadeButtonSize = 80.0f;

/// Shows `controls` only while the scene's player and its heads-up display are shown, so
/// level intros, the pause menu and the end screens are not covered by touch buttons.
/// With no player in the scene (a menu, a test of the controls alone) they stay shown.
class ControlsFollowPlayer : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> controls;

    void update() override;

private:
    bool in_play() const;
    engine::Ref<playercontroller> player_;
    int frames_to_search_ = 0;  // the player is looked for again now and then until found
};

/// Builds the controls canvas in the scene being built, reading "Player_controlSet".
engine::GameObject* build_controller();

}  // namespace content
