#pragma once
// Which device control drives which game action: keys, mouse buttons and pad buttons,
// the player's to change. InputSystem maps every control fed to it (key_press /
// key_release, by name) through this table; the devices only name the controls.
//
// Control names: keys by their SDL name ("W", "Left Shift", "Escape"); mouse buttons
// "Mouse Left", "Mouse Right", "Mouse Middle", "Mouse X1", "Mouse X2"; pad buttons
// "Pad A", "Pad B", "Pad X", "Pad Y", "Pad LB", "Pad RB", "Pad LT", "Pad RT", "Pad LS",
// "Pad RS", "Pad Start", "Pad Back", "Pad Up", "Pad Down", "Pad Left", "Pad Right".
// Keys and mouse buttons are one family, pad buttons the other; the pad's sticks and the
// keys F11, F12, Tab and Backspace are fixed.
//
// Every control drives at most one action. Fire and pause always keep a control of each
// family: a change that would take the last one away is refused with the reason.
// Lookups compare names and never allocate; changes (the settings) may.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Bindings {
public:
    enum class Family { KeysAndMouse, Pad };
    struct ActionInfo {
        const char* id;      // stable name, used in the profile: "Fire1", "MoveForward", "Pause"
        const char* label;   // what the settings show
        const char* target;  // the virtual button or axis it drives ("" for pause)
        int sign;            // 0 a button; +1 / -1 the axis's two ends
    };
    static constexpr int kActions = 15;
    static const std::array<ActionInfo, kActions>& actions();
    /// The action with this id, or -1.
    static int action_by_id(std::string_view id);
    static int fire();
    static int pause();
    static Family family_of(std::string_view control);
    /// A control that cannot be bound (kept for the window, or cancels a rebinding): why, else "".
    static const char* reserved(std::string_view control);

    Bindings() { reset(); }
    /// The defaults (docs/controls.md lists them).
    void reset();

    /// The action `control` drives, or -1.
    int action_of(std::string_view control) const;
    const std::vector<std::string>& controls(int action) const { return controls_[index(action)]; }
    /// Makes `control` the action's only control of its family; the control leaves the action
    /// it drove before. False with the reason (and nothing changed) when the control is
    /// reserved or the change would leave fire or pause without a control of that family.
    bool bind(int action, std::string_view control, std::string* why = nullptr);

    /// The action's controls as stored: "Mouse Left,Pad RT" ("" none).
    std::string text(int action) const;
    /// Sets every action from stored texts (an empty text keeps the default). False with the
    /// reason, leaving the table as it was, when the result would not be sound (a control
    /// twice, fire or pause without one).
    bool set_from_texts(const std::array<std::string, kActions>& texts, std::string* why = nullptr);

    bool operator==(const Bindings& o) const { return controls_ == o.controls_; }

private:
    static std::size_t index(int action) { return static_cast<std::size_t>(action); }
    /// "" when sound, else why not.
    std::string check() const;
    std::array<std::vector<std::string>, kActions> controls_;
};

}  // namespace engine
