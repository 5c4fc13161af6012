#pragma once
// Windowed runs: a window with the OpenGL renderer, OpenAL sound and the desktop devices.

#include <functional>
#include <vector>

#include "app/app_options.h"
#include "engine/core/world.h"

namespace app {

/// DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts.
bool display_available();

/// Opens the window, installs the sound output and the devices, then runs frames in real
/// time until the window closes, the game quits or --frames N frames have run;
/// `after_frame` runs after each frame. With --screenshot FILE the last frame is written
/// there. Returns the exit code: 0, or 1 when the window cannot open or the screenshot
/// cannot be written. With `step_us`, the microseconds of each world step are appended.
int run_windowed(const AppOptions& opt, engine::World& world, std::function<void()> after_frame,
                 std::vector<double>* step_us = nullptr);

}  // namespace app
