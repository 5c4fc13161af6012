#pragma once
// Input: the two touch-control inputs' named axes and buttons, touches, the pointer,
// the scroll wheel and raw keyboard keys.
//
// Who writes, who reads:
//   feeders  — devices (SDL), the on-screen controls, the automation runner and the bot —
//              call press/release/set_axis/touch_*/pointer_*/scroll/key_* at any time;
//   readers  — behaviours — see the state latched at the start of the current frame.
//
// Latching. InputSystem runs first in Phase::Input and turns what was fed since the last
// frame into this frame's state. Each latch applies at most one change per button, so no
// edge is ever lost: a press and a release fed between two frames read as "pressed this
// frame" (and held) in the next frame and "released this frame" in the one after.
// Later changes queue up for the frames that follow (up to 8 per button).
// A release fed while the button is not held still reads as "released this frame" once
// (a finger lifting off an on-screen button; code may put a button in its released state).
// Axes take the last value fed; it stays until fed again (a look pad feeds 0 when it rests).
//
// Names. Input A, `touch_controls()`: axes "Horizontal", "Vertical", "Mouse X", "Mouse Y",
// "Fire1", "Aim"; buttons "Run1", "Run2", "Crouch", "Jump", "Fire1", "Aim", "LookAtT".
// Input B, `screen_buttons()`: buttons "Reload", "ThrowGrenade", "Melee".
// An axis counts as held above 0.1; a name that is both an axis and a button is held when
// either says so. Unknown names read as 0 / false and log one warning per name.
//
// Positions: screen pixels, origin at the bottom-left corner, y up (devices flip SDL's y).
// Main thread only. Nothing here allocates per frame.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/bindings.h"
#include "engine/math/math.h"

namespace engine {

/// One call of a feeder, as a replay records it. `input` is 0 for input A, 1 for input B.
struct InputEvent {
    enum class Kind {
        Axis, Press, Release, InputReleaseAll,  // of a VirtualInput
        TouchBegin, TouchMove, TouchEnd, TouchCancel,
        PointerMove, PointerPress, PointerRelease, Scroll,
        KeyPress, KeyRelease, ReleaseAll
    };
    Kind kind = Kind::Axis;
    int input = 0;
    std::string_view name;  // axis, button or key
    int id = 0;             // finger id or pointer button
    Vec2 pos{0.0f};         // position, scroll steps; pos.x is an axis value
};

/// Told of every feeder call that reaches the input (not of calls one feeder makes to another).
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void fed(const InputEvent& e) = 0;
};

/// Held / pressed this frame / released this frame, with the queue of changes fed since.
class ButtonState {
public:
    bool held() const { return held_; }
    bool pressed() const { return down_; }   // this frame
    bool released() const { return up_; }    // this frame

    /// Feeds a change; `pos` travels with it (pointer buttons use it).
    void feed(bool press, Vec2 pos = Vec2(0.0f));
    /// Applies the next queued change, if any. True when one was applied; `pos` gets its position.
    bool latch(Vec2* pos = nullptr);
    /// Drops queued changes and, if held, queues a release.
    void release_all();
    bool pending() const { return count_ > 0; }

    /// Everything the button holds (a replay starts a run mid-way with it).
    struct Snapshot {
        bool held = false, down = false, up = false;
        std::vector<std::pair<bool, Vec2>> queue;  // press?, position; oldest first
    };
    Snapshot snapshot() const;
    void restore(const Snapshot& s);

    static constexpr int kQueue = 8;

private:
    struct Event {
        bool press;
        Vec2 pos;
    };
    bool state_after_queue() const;
    std::array<Event, kQueue> queue_{};
    int head_ = 0;
    int count_ = 0;
    bool held_ = false;
    bool down_ = false;
    bool up_ = false;
};

/// How a button takes its presses, the player's choice: held while held; a press switches
/// it on and the next one off (its axis feeds are dropped, the button says it); or held as
/// fed, with its release fed as a tap too (for a game action that flips on each press, so
/// letting go flips it back).
enum class PressMode { Hold, Toggle, HoldByTaps };

/// One touch-control input: a fixed set of named axes and buttons.
class VirtualInput {
public:
    VirtualInput(std::string label, std::initializer_list<const char*> axes,
                 std::initializer_list<const char*> buttons);

    const std::string& label() const { return label_; }

    // ---- reads (this frame's latched state)
    /// Raw value as fed (sticks -1..1; look-pad axes are per-frame deltas, any size).
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;       // held
    bool button_down(std::string_view name) const;  // pressed this frame
    bool button_up(std::string_view name) const;    // released this frame
    bool has_axis(std::string_view name) const;
    bool has_button(std::string_view name) const;

    // ---- feeders; false (and one warning) for a name this input does not have
    bool set_axis(std::string_view name, float value);
    bool press(std::string_view name);
    bool release(std::string_view name);
    /// Same as press / release: how code puts an on-screen button in a state.
    bool set_button_state(std::string_view name, bool pressed) {
        return pressed ? press(name) : release(name);
    }
    /// Releases every held button and zeroes every axis (focus lost, scene change).
    void release_all();

    /// False (and one warning) for a name that is not a button here.
    bool set_press_mode(std::string_view button, PressMode mode);
    PressMode press_mode(std::string_view button) const;

    /// Called by InputSystem at the start of each frame.
    void latch();

    /// One control's whole state, fed and latched (a replay starts a run mid-way with it).
    struct ControlSnapshot {
        std::string name;
        float fed_value = 0.0f, value = 0.0f;
        bool held = false, down = false, up = false;
        ButtonState::Snapshot button;
    };
    /// The controls that are not at rest.
    std::vector<ControlSnapshot> snapshot() const;
    /// Puts every control at rest, then those named in `s` in their state.
    void restore(const std::vector<ControlSnapshot>& s);

    static constexpr float kHeldThreshold = 0.1f;

private:
    friend class InputSystem;
    void tell(InputEvent::Kind kind, std::string_view name, float value = 0.0f) const;
    InputObserver* observer_ = nullptr;
    int index_ = 0;

    struct Control {
        std::string name;
        bool is_axis = false;
        bool is_button = false;
        float fed_value = 0.0f;
        float value = 0.0f;
        ButtonState button;
        bool held = false;  // axis or button
        bool down = false;
        bool up = false;
        PressMode mode = PressMode::Hold;
        bool toggled_on = false;
    };
    const Control* find(std::string_view name, bool want_axis) const;
    Control* find(std::string_view name, bool want_axis);
    void warn_once(std::string_view name, const char* what) const;

    std::string label_;
    std::vector<Control> controls_;
    mutable std::vector<std::string> warned_;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

/// One finger in this frame. The frame a finger goes down it reads Began at the position
/// it went down; the frame after it lifts it reads Ended (or Cancelled), then it is gone.
struct Touch {
    int finger_id = 0;
    Vec2 position{0.0f};  // screen pixels
    Vec2 delta{0.0f};     // movement since the last frame, screen pixels
    TouchPhase phase = TouchPhase::Began;
};

class InputSystem final : public System {
public:
    explicit InputSystem(World& world);
    void run(Phase phase) override;

    VirtualInput& touch_controls() { return touch_controls_; }  // input A
    VirtualInput& screen_buttons() { return screen_buttons_; }  // input B

    // ---- touches, this frame
    int touch_count() const { return touch_count_; }
    const Touch& touch(int i) const { return touches_[static_cast<std::size_t>(i)]; }
    /// This frame's touch of that finger, or nullptr.
    const Touch* find_touch(int finger_id) const;

    // ---- pointer (the mouse; also the first finger while `touches_drive_pointer`)
    /// Buttons: 0 primary (left / first finger), 1 secondary, 2 middle.
    static constexpr int kPointerButtons = 3;
    Vec2 pointer_position() const { return pointer_pos_; }
    Vec2 pointer_delta() const { return pointer_delta_; }
    bool pointer_held(int button = 0) const;
    bool pointer_pressed(int button = 0) const;   // this frame
    bool pointer_released(int button = 0) const;  // this frame
    /// True while the pointer is being driven by the first finger, not by a mouse.
    bool pointer_from_touch() const { return pointer_from_touch_; }
    /// The first finger down also moves and presses the pointer, so pointer-only code works
    /// on phones. A device that already turns touches into mouse events turns this off.
    bool touches_drive_pointer = true;

    /// Scroll-wheel movement this frame, in wheel steps; y > 0 away from the user.
    /// The engine's "Mouse ScrollWheel" axis is scroll().y.
    Vec2 scroll() const { return scroll_; }

    // ---- device controls: keys by SDL key name ("Escape", "F12", "A", "Space"), and the
    // mouse and pad buttons by their names in bindings.h; each also drives the action the
    // bindings give it (a virtual button, an end of an axis, or pause)
    bool key(std::string_view name) const;
    bool key_down(std::string_view name) const;
    bool key_up(std::string_view name) const;

    // ---- feeders
    bool set_axis(std::string_view name, float v) { return touch_controls_.set_axis(name, v); }
    /// Presses a button of input A or B, whichever has the name; false (logged) if neither.
    bool press(std::string_view name);
    bool release(std::string_view name);
    /// The input (A, then B) that has this button, or nullptr. Does not log.
    VirtualInput* input_with_button(std::string_view name);

    /// Finger `id` goes down at `pos`. A finger already down just moves.
    void touch_begin(int id, Vec2 pos);
    void touch_move(int id, Vec2 pos);
    void touch_end(int id);
    void touch_cancel(int id);
    static constexpr int kMaxTouches = 10;

    void pointer_move(Vec2 pos);
    void pointer_press(int button, Vec2 pos);
    void pointer_release(int button, Vec2 pos);
    void pointer_press(int button = 0) { pointer_press(button, fed_pointer_pos_); }
    void pointer_release(int button = 0) { pointer_release(button, fed_pointer_pos_); }
    void add_scroll(Vec2 steps) {
        tell(InputEvent{InputEvent::Kind::Scroll, 0, {}, 0, steps});
        fed_scroll_ += steps;
    }

    void key_press(std::string_view name);
    void key_release(std::string_view name);

    /// Which control drives which action. Changing it while controls are held leaves their
    /// actions as they are until those controls are let go.
    Bindings& bindings() { return bindings_; }
    const Bindings& bindings() const { return bindings_; }
    /// The pause action was pressed this frame (Escape, the pad's Start, or what it is bound to).
    bool pause_pressed() const { return pause_.pressed(); }
    /// The same, once a frame: the first taker (the menu that opens or closes) has it.
    bool take_pause_press() {
        if (!pause_.pressed() || pause_taken_) return false;
        pause_taken_ = true;
        return true;
    }
    /// The keys and pad axes of "Horizontal" / "Vertical" set them again (a pad's stick at rest).
    void refresh_key_axes();
    /// While locked, no device control drives this virtual button (a lesson not reached yet);
    /// touches and code still do. Locks end with the scene.
    void set_device_lock(std::string_view button, bool locked);
    bool device_locked(std::string_view button) const;

    /// Rebinding: while listening, controls fed drive nothing; the first one pressed is kept
    /// (listen again to forget it). Uncaptured mouse clicks count too (the devices ask).
    void listen_for_control(bool on);
    bool listening() const { return listening_; }
    /// The control pressed since listening began ("" none yet).
    const std::string& heard() const { return heard_; }

    /// Releases everything: buttons, axes, keys, pointer, fingers (window focus lost).
    void release_all();

    void on_scenes_unloaded() override;

    /// Who hears of every feeder call (a replay's recorder); null: nobody.
    void set_observer(InputObserver* o);
    InputObserver* observer() const { return observer_; }

private:
    void tell(const InputEvent& e) const {
        if (observer_) observer_->fed(e);
    }
    // Silences the observer while one feeder calls others.
    struct Quiet {
        explicit Quiet(InputSystem& in);
        ~Quiet();
        InputSystem& in;
        InputObserver* saved;
    };
    InputObserver* observer_ = nullptr;

    struct Finger {
        bool used = false;
        int id = 0;
        bool listed = false;  // in this frame's touch list
        bool begin_pending = false;
        bool end_pending = false;
        bool cancelled = false;
        Vec2 begin_pos{0.0f};
        Vec2 fed_pos{0.0f};
        Vec2 pos{0.0f};
        TouchPhase phase = TouchPhase::Began;
    };
    struct Key {
        std::string name;
        ButtonState state;
        bool fed_down = false;
    };
    void drive(std::string_view control);
    bool action_fed_down(int action) const;
    Finger* finger_fed(int id);  // the newest slot of this finger that has not ended
    void latch();
    void latch_touches();
    const Key* find_key(std::string_view name) const;

    VirtualInput touch_controls_;
    VirtualInput screen_buttons_;

    std::array<Finger, kMaxTouches> fingers_{};
    std::array<Touch, kMaxTouches> touches_{};
    int touch_count_ = 0;
    int pointer_finger_ = -1;  // finger id driving the pointer, -1 none

    std::array<ButtonState, kPointerButtons> pointer_buttons_{};
    Vec2 fed_pointer_pos_{0.0f};
    Vec2 pointer_pos_{0.0f};
    Vec2 pointer_delta_{0.0f};
    bool pointer_from_touch_ = false;
    bool fed_pointer_from_touch_ = false;

    Vec2 fed_scroll_{0.0f};
    Vec2 scroll_{0.0f};

    std::vector<Key> keys_;

    Bindings bindings_;
    std::array<bool, Bindings::kActions> action_down_{};  // as the controls drove it, fed
    std::array<bool, Bindings::kActions> locked_{};
    ButtonState pause_;
    bool pause_taken_ = false;
    bool listening_ = false;
    std::string heard_;
};

/// The current world's input (created on first use).
InputSystem& input();

}  // namespace engine
