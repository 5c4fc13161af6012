#pragma once
// What the app itself does when it goes to the background, comes back or is short of
// memory (the game's own parts listen on engine::AppLifecycle too).

#include "engine/core/world.h"

namespace app {

/// Background: every sound and the music stop, buffered analytics events go out, the
/// profile is flushed. Foreground: the
/// sound comes back. Low memory: the renderer drops GPU copies the frame does not use.
void install_lifecycle(engine::World& world);

}  // namespace app
