#pragma once
// The settings' second page, "Controls", and the on-screen pad's layout editor.
//
//   Settings
//     ControlsBTN                 opens the page (the settings' first page keeps the
//                                 volumes, sensitivity, side, vibration, difficulty, ...)
//     ControlsPage                covers the first page
//       ControlsBackBTN  GyroLabel GyroAimBTN GyroSensitivitySlider AimModeBTN CrouchModeBTN
//       ColoursBTN PadLayoutBTN ResetBindingsBTN BindingsMessage
//       BindRow_<action id>(BindRow_<action id>Label)   one per action: press, then a control
//       BindingsListenPanel       covers the page while a row listens
//   PadLayoutEditor               over the whole menu canvas, opened by PadLayoutBTN
//     Edit<control>(Edit<control>Label, Edit<control>Grip)   drag to move, the grip to resize
//     PadLayoutMessage PadLayoutResetBTN PadLayoutDoneBTN
//
// The gyro, hold-or-toggle and colour rows are built by the settings screen and moved here.

#include <vector>

#include "content/controller/pad_layout.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace content {

class PadLayoutEditor;

/// A finger on a control of the editor (or on its grip) moves (or resizes) it.
class PadEditHandle final : public engine::Selectable {
public:
    PadLayoutEditor* editor = nullptr;
    int control = 0;
    bool resize = false;
    void pointer_down(engine::Vec2 pos, const engine::Rect& rect) override;
    void pointer_drag(engine::Vec2 pos, const engine::Rect& rect) override;
    void pointer_up(engine::Vec2 pos, const engine::Rect& rect, bool inside) override;
    void cancel_press() override;
};

/// Shows the stored pad layout (stick on the left) and takes the player's changes: a drop
/// that is not sound (see pad_layout.h) puts the control back and says why; a sound one is
/// stored at once.
class PadLayoutEditor : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::RectTransform>> Controls;  // the layout's order
    engine::Ref<engine::Text> Message;
    engine::Ref<engine::Button> ResetBTN;
    engine::Ref<engine::Button> DoneBTN;

    void awake() override;
    void on_enable() override;

    void Begin(int control, bool resize, engine::Vec2 screen_pos);
    void Drag(engine::Vec2 screen_pos);
    void Drop();
    void Cancel();
    const PadLayout& layout() const { return layout_; }

private:
    engine::Rect Dragged(engine::Vec2 screen_pos) const;
    void Place(int control, const engine::Rect& r);
    void ShowAll();
    PadLayout layout_ = default_pad_layout();
    int active_ = -1;
    bool resize_ = false;
    engine::Vec2 start_pos_{0.0f};
    engine::Rect start_rect_{};
    engine::Rect current_{};
};

/// Hides the controls page and the editor whenever the settings open, so they open on
/// their first page.
class SettingsPages : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> ControlsPage;
    engine::Ref<engine::GameObject> Editor;
    void on_enable() override;
};

/// Builds the page on `settings` (moving the settings' control rows onto it) and the
/// editor on `canvas` (call after everything else on the canvas, so it draws on top).
void build_controls_page(engine::GameObject* settings, engine::Transform* canvas);

}  // namespace content
