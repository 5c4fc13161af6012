#pragma once
// The terminal as the window of a headless run: a top-down map around the player (walls,
// zombies by kind, the player's facing), the HUD figures and the current event, redrawn
// in place about ten times a second. Lines the run prints (the result lines) go above the
// view through lines(), so they stay on the terminal when the view moves on.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/math.h"

class Score_Script;
class playercontroller;

namespace engine {
class Collider;
}

namespace app {

class TerminalView {
public:
    /// Draws on `out` (a terminal). `title` heads the view ("seed 1, real time").
    TerminalView(engine::World& world, std::FILE* out, std::string title);
    ~TerminalView();
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    /// True when standard output is a terminal.
    static bool stdout_is_terminal();

    /// Between frames: redraws when a tenth of a second has passed since the last drawing.
    void tick();
    /// Redraws now.
    void draw();
    /// A stream whose lines are printed above the view.
    std::FILE* lines() { return lines_; }
    /// Prints one line above the view.
    void print_above(const std::string& line);

    /// The view as it would be drawn now: the map rows, then the HUD line and the event line.
    std::vector<std::string> compose();

    static constexpr int kRows = 21;
    static constexpr int kMaxCols = 61;

private:
    void follow_scene();
    void note_events(Score_Script* score, playercontroller* pc);

    engine::World& world_;
    std::FILE* out_;
    std::FILE* lines_ = nullptr;
    std::string title_;
    int drawn_ = 0;  // lines of the view now on the terminal
    std::chrono::steady_clock::time_point last_draw_{};
    int scene_ = -1;
    std::vector<engine::Ref<engine::Collider>> walls_;
    // The current event and the game time it happened.
    std::string event_;
    double event_at_ = -1e9;
    int last_wave_ = -1, last_kills_ = -1;
    float last_health_ = -1.0f;
    bool last_end_ = false;
    std::string last_popup_;
};

/// Holds a headless run to real time: each frame waits until its step of wall time has passed.
class RealTimePace {
public:
    void wait(double step);

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point due_{};
};

}  // namespace app
