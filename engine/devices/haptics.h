#pragma once
// Rumble where the device has it: game controllers' motors, or the phone's vibrator
// (SDL's haptic device). Gameplay asks Haptics::rumble(); whatever motor is installed does
// it. Headless runs install none; tests install a recorder.

#include <memory>

namespace engine {

class RumbleMotor {
public:
    virtual ~RumbleMotor() = default;
    /// strength 0..1 for `ms` milliseconds; false when nothing could rumble.
    virtual bool rumble(float strength, int ms) = 0;
};

namespace Haptics {
/// Installs the motor (not owned); null removes it.
void install(RumbleMotor* motor);
/// Strength is clamped to 0..1; seconds to 0..2. False when no motor took it.
bool rumble(float strength, float seconds);
}  // namespace Haptics

/// SDL's rumble: every open game controller, else the first haptic device.
class SdlRumble final : public RumbleMotor {
public:
    SdlRumble();
    ~SdlRumble() override;
    /// Starts SDL's haptic support. False (logged once) when there is none; rumble() then
    /// still tries controllers plugged in later.
    bool open();
    bool rumble(float strength, int ms) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
