#pragma once
// The game window and its OpenGL context (SDL2 underneath). Only windowed runs open
// one; headless runs never touch SDL video.
//
// Sizes: width()/height() are in window points, drawable_*() in pixels (they differ on
// high-DPI screens; rendering uses the drawable size).

#include <string>
#include <vector>

namespace engine {

class SdlEventSink;  // engine/window/sdl_events_internal.h (internal)

struct WindowOptions {
    std::string title = "Overrun";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool resizable = true;
    /// An OpenGL ES 3.0 context (what phones have) instead of desktop GL 3.3 core.
    bool gles = false;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window with a GL 3.3 core context, or GLES 3.0 with `opt.gles`. False (and
    /// a log line) when it cannot.
    bool open(const WindowOptions& opt);
    /// The context is OpenGL ES.
    bool gles() const { return gles_; }
    void close();
    bool is_open() const { return window_ != nullptr; }

    /// Reads every pending event and hands it to the sinks. Call once per frame.
    void pump_events();
    /// The user closed the window (or the system asked the app to quit).
    bool close_requested() const { return close_requested_; }
    void clear_close_request() { close_requested_ = false; }

    void swap();
    /// True when swaps wait for the display; otherwise the caller caps the frame rate.
    bool vsync() const { return vsync_; }

    int width() const;
    int height() const;
    int drawable_width() const;
    int drawable_height() const;

    void set_fullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void toggle_fullscreen() { set_fullscreen(!fullscreen_); }
    /// Hides the cursor and reports raw mouse motion (mouse look).
    void set_relative_mouse(bool on);
    bool relative_mouse() const { return relative_mouse_; }

    /// Sinks see every event, in the order added. Not owned; remove before it dies.
    void add_sink(SdlEventSink* s);
    void remove_sink(SdlEventSink* s);

    /// The window most recently opened, or null.
    static Window* current();

private:
    void* window_ = nullptr;   // SDL_Window*
    void* context_ = nullptr;  // SDL_GLContext
    bool close_requested_ = false;
    bool vsync_ = false;
    bool fullscreen_ = false;
    bool relative_mouse_ = false;
    bool gles_ = false;
    std::vector<SdlEventSink*> sinks_;
};

/// True when a display is there (DISPLAY or WAYLAND_DISPLAY set) and SDL video starts.
bool display_available();

}  // namespace engine
