/*
 * Translates SDL app and window events into calls on the world's AppLifecycle. The sink is
 * registered with the window on construction and taken off on destruction; without a window,
 * events come in through sink(). One switch can produce several events, such as will-enter and
 * did-enter, and each is passed on, so enter_background() and enter_foreground() can run more than
 * once per switch.
 */
#include "engine/devices/lifecycle_events.h"

#include <SDL2/SDL.h>

#include "engine/platform/lifecycle.h"
#include "engine/window/sdl_events_internal.h"
#include "engine/window/window.h"

namespace engine {

class LifecycleEvents::Sink final : public SdlEventSink {
public:
    explicit Sink(World& w) : world_(w) {}
    void on_sdl_event(const SDL_Event& e) override {
        AppLifecycle& life = world_.system<AppLifecycle>();
        switch (e.type) {
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND: life.enter_background(); break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND: life.enter_foreground(); break;
            case SDL_APP_LOWMEMORY: life.low_memory(); break;
            case SDL_APP_TERMINATING:
                life.enter_background();
                world_.request_quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    life.enter_background();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) life.enter_foreground();
                break;
            default: break;
        }
    }

private:
    World& world_;
};

LifecycleEvents::LifecycleEvents(World& world, Window* window) : window_(window), sink_(new Sink(world)) {
    if (window_) window_->add_sink(sink_);
}

LifecycleEvents::~LifecycleEvents() {
    // Taken off before the delete, so the window is not left with a pointer to a freed sink. The
    // window must therefore outlive this object.
    if (window_) window_->remove_sink(sink_);
    delete sink_;
}

SdlEventSink* LifecycleEvents::sink() { return sink_; }

}  // namespace engine
