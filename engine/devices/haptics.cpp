/*
 * Carries a rumble request from gameplay to one installed motor and plays it through SDL.
 * Haptics::rumble() turns away or limits the request and converts seconds to milliseconds;
 * SdlRumble then tries the open game controllers and falls back to the haptic device that open()
 * kept. Controllers work without open(), the fallback does not.
 */
#include "engine/devices/haptics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
// Borrowed: rumble() calls through it, so a motor has to be uninstalled before it is destroyed.
RumbleMotor* g_motor = nullptr;
}

namespace Haptics {
void install(RumbleMotor* motor) { g_motor = motor; }

bool rumble(float strength, float seconds) {
    // Written as !(x > 0) so that NaN is turned away along with zero and negative values.
    if (!g_motor || !(strength > 0.0f) || !(seconds > 0.0f)) return false;
    const float s = std::min(strength, 1.0f);
    // 0.25 s becomes 250 ms; 5 s is cut to 2000 ms.
    const int ms = static_cast<int>(std::lround(std::min(seconds, 2.0f) * 1000.0f));
    return g_motor->rumble(s, ms);
}
}  // namespace Haptics

struct SdlRumble::Impl {
    bool started = false;
    SDL_Haptic* haptic = nullptr;
};

SdlRumble::SdlRumble() : impl_(std::make_unique<Impl>()) {}

SdlRumble::~SdlRumble() {
    if (impl_->haptic) SDL_HapticClose(impl_->haptic);
    if (impl_->started) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool SdlRumble::open() {
    // A repeated call gives the first result without a new scan. After a failed init `started` is
    // still false, so that case is tried again.
    if (impl_->started) return impl_->haptic != nullptr;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        log::info(str("haptics: none on this device (", SDL_GetError(), ")"));
        return false;
    }
    impl_->started = true;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            impl_->haptic = h;
            const char* name = SDL_HapticName(i);
            log::info(str("haptics: rumble on ", name ? name : "a haptic device"));
            return true;
        }
        SDL_HapticClose(h);
    }
    log::info("haptics: no vibrator; controllers rumble when plugged in");
    return false;
}

bool SdlRumble::rumble(float strength, int ms) {
    bool any = false;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        const Uint16 level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            // Null for a joystick that is not open as a game controller.
            SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
            if (c && SDL_GameControllerRumble(c, level, level, static_cast<Uint32>(ms)) == 0) any = true;
        }
    }
    if (!any && impl_->haptic) any = SDL_HapticRumblePlay(impl_->haptic, strength, static_cast<Uint32>(ms)) == 0;
    return any;
}

}  // namespace engine
