#pragma once
// Pointer hit-testing and the draw list of every root canvas.
//
// UiSystem runs in Phase::Input right after InputSystem (it creates it first) and reads
// this frame's pointer and touches from it. The mouse pointer and each finger are separate
// pointers, so one finger can hold a button while another presses a second one.
//   press   the topmost raycast target under the pointer is found (a Graphic with
//           raycast_target, or a widget's own rect); the press goes to the first object at
//           or above it with an enabled widget (Button, Slider, on-screen control), to each
//           widget there that accepts input. A covering panel with no widget above it takes
//           the press and nothing happens.
//   drag    a pressed slider follows the pointer.
//   release a pressed button clicks when it still accepts input and the pointer is
//           released over it (nothing covering it).
// Hidden (inactive) objects and subtrees whose CanvasGroup does not block raycasts take no
// part. Screen pixels, origin bottom-left, y up.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class InputSystem;
class Selectable;

class UiSystem final : public System {
public:
    explicit UiSystem(World& world);
    void run(Phase phase) override;

    /// The window or screen size in pixels (default 1280 x 720); set by the device.
    void set_screen_size(Vec2 size);
    Vec2 screen_size() const { return screen_; }
    float scale() const { return canvas_scale(screen_); }

    /// The object of the topmost raycast target at a screen point, or nullptr.
    GameObject* raycast(Vec2 pos);
    /// The Button or Slider a press at this point goes to (whether or not it accepts
    /// input), or nullptr when nothing or a covering non-widget is there.
    Selectable* selectable_at(Vec2 pos);
    /// Screen rect of a UI object.
    Rect screen_rect(const GameObject* go) const;

    /// Why a finger at the button's centre would not click it: hidden, switched off, not
    /// interactable, locked by a canvas group, or covered by something drawn over it (the
    /// text names the covering object). Empty when the finger would reach it.
    std::string finger_refusal(const Selectable& s);
    /// Clicks the button as a finger at its centre would; returns the refusal (empty: clicked).
    /// Tests and the script runner press buttons only through this.
    std::string finger_click(Button& b);
    /// Told of each finger_click that reaches its button, before the button acts (a replay
    /// records the bot's and the runner's presses with it).
    std::function<void(Button&)> on_finger_click;

    /// One graphic to draw, back to front. The pointers are valid until objects change;
    /// rebuild each frame.
    /// A rect turned (its Transform's rotation about the screen axis, its parents' turns
    /// included) is drawn turned: `rect` is its unturned size placed at its turned centre,
    /// and `rotation` the degrees it turns about that centre, anticlockwise on screen.
    struct DrawItem {
        const Graphic* graphic;
        Rect rect;    // screen pixels
        Vec4 color;   // color * tint * canvas-group alpha
        int sort_order;
        float rotation = 0.0f;
    };
    const std::vector<DrawItem>& build_draw_list();

    // ---- internal, for Canvas
    void add_canvas(Canvas* c);
    void remove_canvas(Canvas* c);

private:
    // The turn of the subtree so far: canvas point p lands on R(angle) p + shift.
    struct Ctx {
        float alpha = 1.0f;
        bool blocks = true;
        float angle = 0.0f;  // degrees, anticlockwise
        Vec2 shift{0.0f};
        Vec2 apply(Vec2 p) const;
        Vec2 unapply(Vec2 p) const;
    };
    template <class F>
    void walk(F&& visit);
    template <class F>
    void walk_node(GameObject* go, const Rect& parent, Ctx ctx, bool root, F& visit);
    Selectable* resolve(GameObject* hit) const;

    static constexpr int kTargetsPerObject = 3;
    struct Pointer {
        int id = 0;
        bool down = false;
        std::array<Ref<Selectable>, kTargetsPerObject> targets;
    };
    Pointer* pointer(int id, bool create);
    void press(int id, Vec2 pos);
    void drag(int id, Vec2 pos);
    void release(int id, Vec2 pos, bool cancelled);

    InputSystem* input_;
    Vec2 screen_{kReferenceWidth, kReferenceHeight};
    std::vector<Canvas*> canvases_;
    std::vector<DrawItem> draw_list_;
    static constexpr int kMousePointer = -1000;
    std::array<Pointer, 12> pointers_{};
};

}  // namespace engine
