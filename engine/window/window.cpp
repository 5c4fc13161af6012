/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into a close flag plus
 * calls to registered sinks. open() has to succeed first: before it, and again after close(),
 * sizes read as 0 and pumping, swapping and mode switches do nothing. The SDL window pointer
 * doubles as the "is open" test in every such call. The mode flags record what SDL accepted, so a
 * repeated request returns early. The most recently opened window is also reachable through a
 * file-level pointer.
 */
#include "engine/window/window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/window/sdl_events_internal.h"

namespace engine {

namespace {
Window* g_current = nullptr;

SDL_Window* win(void* w) { return static_cast<SDL_Window*>(w); }
}  // namespace

Window::Window() = default;
Window::~Window() { close(); }

Window* Window::current() { return g_current; }

// A second call on an open window returns true and ignores the new options; close() must come
// first for them to apply. Each failure path undoes what it created and leaves window_ null, so a
// later call can try again.
bool Window::open(const WindowOptions& opt) {
    if (window_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error(str("window: SDL video init failed: ", SDL_GetError()));
        return false;
    }
    // Controllers are optional: a machine without joystick support still gets a window.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        log::warning(str("window: no game controller support: ", SDL_GetError()));

    // SDL reads these attributes while creating the window and its context, so they must all be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        opt.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    // Gives ES 3.0 or desktop core 3.3.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, opt.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // The game is landscape: a phone keeps to either landscape side (a desktop window that
    // is made taller than wide is letterboxed by the renderer and the UI).
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (opt.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // The desktop variant of fullscreen covers the screen at its present resolution instead of
    // switching the display mode.
    if (opt.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Sizes below 64 are raised, so a requested 0 x 720 becomes 64 x 720.
    SDL_Window* w = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(64, opt.width), std::max(64, opt.height), flags);
    if (!w) {
        log::error(str("window: cannot create window: ", SDL_GetError()));
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        log::error(str("window: cannot create an ", opt.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core", " context: ",
                       SDL_GetError()));
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        return false;
    }
    // Members are filled in only once both window and context exist.
    window_ = w;
    context_ = ctx;
    gles_ = opt.gles;
    fullscreen_ = opt.fullscreen;
    vsync_ = false;
    if (opt.vsync) {
        // Adaptive first, then plain; either failing leaves the caller's frame cap in charge.
        if (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0) vsync_ = true;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // A window opened again must not inherit the close request that ended the previous one.
    close_requested_ = false;
    g_current = this;
    return true;
}

void Window::close() {
    if (!window_) return;
    // Relative mouse mode belongs to SDL as a whole, not to this window, so it would outlive it.
    if (relative_mouse_) SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(win(window_));
    window_ = nullptr;
    context_ = nullptr;
    relative_mouse_ = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    // If another window was opened later, it stays current.
    if (g_current == this) g_current = nullptr;
}

void Window::pump_events() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) close_requested_ = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
        // Indexing with a fresh size check lets a sink register another during its callback; the
        // newcomer receives this same event too. Sinks also see the quit and close events.
        for (std::size_t i = 0; i < sinks_.size(); ++i) sinks_[i]->on_sdl_event(e);
    }
}

void Window::swap() {
    if (window_) SDL_GL_SwapWindow(win(window_));
}

int Window::width() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(win(window_), &w, &h);
    return w;
}
int Window::height() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(win(window_), &w, &h);
    return h;
}
// Pixels, where width() is in window units: on a 2x high-DPI display a 1280-wide window can report
// 2560 here.
int Window::drawable_width() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(win(window_), &w, &h);
    return w;
}
int Window::drawable_height() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(win(window_), &w, &h);
    return h;
}

void Window::set_fullscreen(bool on) {
    if (!window_ || on == fullscreen_) return;
    if (SDL_SetWindowFullscreen(win(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    else
        log::warning(str("window: fullscreen switch failed: ", SDL_GetError()));
}

void Window::set_relative_mouse(bool on) {
    if (!window_ || on == relative_mouse_) return;
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0) relative_mouse_ = on;
}

// Null and duplicates are ignored, so a sink gets each event once. The pointer is not owned: a
// sink must be removed before it is destroyed. Registrations survive close().
void Window::add_sink(SdlEventSink* s) {
    if (s && std::find(sinks_.begin(), sinks_.end(), s) == sinks_.end()) sinks_.push_back(s);
}
void Window::remove_sink(SdlEventSink* s) { sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), s), sinks_.end()); }

// A variable that is set but empty counts as absent. If video is not already running, it is
// started briefly as a test and released again.
bool display_available() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if ((!x || !*x) && (!wl || !*wl)) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

}  // namespace engine
