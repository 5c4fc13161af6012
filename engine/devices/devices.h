#pragma once
// Keyboard, mouse, game controllers and touch screens, fed into engine::InputSystem's
// virtual axes and buttons. The whole mapping is one table (kBindings in devices.cpp,
// documented in docs/controls.md).
//
// Mouse look: while the mouse is captured (Tab, or a click with `capture_on_click`) the
// cursor hides, motion turns into "Mouse X"/"Mouse Y" and the buttons fire and aim.
// Uncaptured, the mouse is the UI pointer. Esc releases the capture (and still reaches
// the game as the "Escape" key, which opens the pause menu).

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/math/math.h"

namespace engine {

class Window;
class InputSystem;
class SdlEventSink;

class Devices final {
public:
    /// Feeds the world's input; `window` (may be null in tests) gives sizes and capture.
    Devices(World& world, Window* window);
    ~Devices();
    Devices(const Devices&) = delete;
    Devices& operator=(const Devices&) = delete;

    /// Call after the window's event pump, once per frame: look deltas of the frame
    /// become the look axes (0 in the frame after the devices stop looking; untouched
    /// while no device looks, so a script or the bot can hold them), sticks are applied,
    /// the UI learns the screen size.
    void end_events();

    /// Axis units per pixel of mouse motion.
    float mouse_sensitivity = 0.25f;
    /// Axis units per frame at full right-stick deflection.
    float stick_look_speed = 4.0f;
    /// A left click on the game (not on a UI button) captures the mouse.
    bool capture_on_click = false;

    void set_captured(bool on);
    bool captured() const { return captured_; }

    std::function<void()> on_fullscreen;  // F11
    std::function<void()> on_screenshot;  // F12

    /// Screen size used for pointer and touch positions when there is no window.
    Vec2 screen_size{1280.0f, 720.0f};

    class Sink;  // the SDL side (devices.cpp)
    /// Where the window sends SDL events; tests feed events through it directly.
    SdlEventSink* sink();

private:
    friend class Sink;
    World& world_;
    Window* window_;
    Sink* sink_;
    bool captured_ = false;
};

}  // namespace engine
