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

    /// Gyro aim: turning the phone turns the view (off by default; the settings switch it).
    /// The device's turn rates (SDL's gyroscope: x pitch, y yaw, rad/s) are summed over each
    /// frame's sensor readings and added to "Mouse X"/"Mouse Y".
    bool gyro_aim = false;
    /// 1: the view turns about as far as the phone at the default look sensitivity.
    float gyro_sensitivity = 1.0f;
    static constexpr float kGyroUnitsPerDegree = 3.3f;
    /// Listens to this sensor (SDL instance id) as a gyroscope. The gyroscopes present when
    /// the devices start are opened and added by themselves.
    void add_gyro(int instance_id);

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
