#pragma once
// The touch-controls scene "Controller", added on top of every mission scene: a move
// stick, a look pad and the action buttons, on the sides the player chose in settings and
// where the player put them in the layout editor (pad_layout.h, "Pad_Layout").
//
//   TouchControls        canvas, ControlsFollowPlayer
//     Controls           what a finger touches; hidden while the player is not in play
//       LookPad MoveStick(MoveStickKnob) <Button>Button(<Button>Label) ...
//     PadSideL PadSideR  empty markers of the side the pad is laid out for (one shown)

#include <vector>

#include "content/controller/pad_layout.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

class playercontroller;

namespace content {

inline constexpr const char* kControllerScene = "Controller";
/// Drawn above the heads-up display so the controls take the touches they cover.
inline constexpr int kControllerSortOrder = 20;

/// The profile's "Player_controlSet": 1 puts the stick on the right, anything else
/// (0, or a value the settings never write) on the left.
bool stick_on_right(int control_set);


/// Shows `controls` only while the scene's player and its heads-up display are shown and
/// no end screen, end header, in-mission shop or pause menu is up, so none of them is
/// covered by touch buttons. With no player in the scene (a menu, a test of the controls
/// alone) they show unless such a screen is up.
/// The two side markers (`left_set`, `right_set`) join the pause menu's control sets once
/// it is found; when the menu shows one and hides the other, the pad lays itself out for
/// that side, so choosing a side there moves the whole pad with the rest of the controls.
class ControlsFollowPlayer : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> controls;
    engine::Ref<engine::GameObject> left_set;
    engine::Ref<engine::GameObject> right_set;
    /// What moves with the side: the look pad, the stick and the action buttons.
    engine::Ref<engine::RectTransform> look_pad;
    engine::Ref<engine::RectTransform> stick;
    std::vector<engine::Ref<engine::RectTransform>> buttons;  // in the layout's order after the stick
    PadLayout layout = default_pad_layout();

    /// Places the pad for the stick on the right (true) or the left.
    void lay_out(bool right);

    /// After the frame's updates and delayed calls, so a screen that opens in this frame
    /// is never drawn under the pad.
    void late_update() override;

private:
    bool in_play() const;
    bool covered() const;
    void look_around();
    engine::Ref<playercontroller> player_;
    std::vector<engine::Ref<engine::GameObject>> covers_;
    bool joined_pause_ = false;
    bool laid_right_ = false;
    int frames_to_search_ = 0;  // the scene is searched again now and then until all is found
};

/// Builds the controls canvas in the scene being built; "Player_controlSet" picks the
/// side shown first, "Pad_Layout" where each control sits. The profile's key bindings
/// are applied to the input as well.
engine::GameObject* build_controller();

}  // namespace content
