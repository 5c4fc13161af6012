#pragma once
// Internal: lets engine modules (devices, UI pointer) see raw SDL events from the window.
// Never include this from gameplay code.

#include <SDL2/SDL.h>

namespace engine {

class SdlEventSink {
public:
    virtual ~SdlEventSink() = default;
    virtual void on_sdl_event(const SDL_Event& e) = 0;
};

}  // namespace engine
