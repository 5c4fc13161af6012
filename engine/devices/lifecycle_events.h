#pragma once
// Turns the window's app events into the world's AppLifecycle:
//   background  SDL's will-enter-background / did-enter-background, the window losing
//               focus or being minimised (a desktop stands in for a phone this way);
//   foreground  will-enter-foreground / did-enter-foreground, focus gained;
//   low memory  SDL's low-memory warning;
//   terminating the system ends the app: handled as background (everything is flushed),
//               then the world is asked to quit.
// On Android SDL's loop blocks while paused, so a switch can arrive as background and
// foreground in one pump: both run, in order, and a mission is left paused.

#include "engine/core/world.h"

namespace engine {

class Window;
class SdlEventSink;

class LifecycleEvents final {
public:
    /// Listens to `window` (may be null: feed events through sink()).
    LifecycleEvents(World& world, Window* window);
    ~LifecycleEvents();
    LifecycleEvents(const LifecycleEvents&) = delete;
    LifecycleEvents& operator=(const LifecycleEvents&) = delete;

    class Sink;
    SdlEventSink* sink();

private:
    Window* window_;
    Sink* sink_;
};

}  // namespace engine
