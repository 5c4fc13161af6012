/*
 * Draws a live map of the mission as text, centred on the player, and redraws it in place with
 * terminal escape codes. tick() limits the rate, draw() prints what compose() builds from the
 * world, and drawn_ holds how many lines to climb back over. Text written to the lines_ stream
 * comes back through print_above(), which puts it over the map. compose() also notices scene
 * changes and turns differences since the last drawing into the event line. RealTimePace, at the
 * end, holds steps to the wall clock.
 */
#include "app/terminal_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <thread>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/ui/graphic.h"
#include "game/mission/Score_Script.h"
#include "game/player/genericShooter.h"
#include "game/player/playercontroller.h"
#include "game/zombies/Enmy_Stats_Script.h"
#include "game/zombies/Zombie_Spawner.h"

namespace app {

namespace {

// Wall-clock time, unlike the next value.
constexpr double kRedrawSeconds = 0.1;
constexpr double kEventSeconds = 4.0;  // game time an event stays on the line

// Ctrl-C in the middle of a drawing: give the cursor back before leaving.
void restore_cursor_and_exit(int sig) {
    // Only write(), signal() and raise() are used, since stdio must not be called from a signal
    // handler. With the default action back in place, raising the signal again ends the process by
    // that signal, so the parent sees the true cause.
    const char msg[] = "\x1b[?25h\n";
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, msg, sizeof msg - 1);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The lines() stream: whole lines go above the view.
ssize_t lines_write(void* cookie, const char* buf, size_t size) {
    auto* view = static_cast<TerminalView*>(cookie);
    // Holds an unfinished line between calls: "ab\ncd" prints "ab" and keeps "cd" until its
    // newline comes.
    static thread_local std::string partial;
    partial.append(buf, size);
    std::size_t nl;
    while ((nl = partial.find('\n')) != std::string::npos) {
        view->print_above(partial.substr(0, nl));
        partial.erase(0, nl + 1);
    }
    // All the bytes were taken, even those still waiting in partial. A smaller count would look
    // like a write error to stdio.
    return static_cast<ssize_t>(size);
}

int terminal_columns(std::FILE* out) {
    winsize ws{};
    // Fails when the output is not a terminal; some terminals report 0 columns. Both get the usual
    // 80.
    if (::ioctl(::fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

// One letter per kind of zombie, from the name its template gave it.
char zombie_letter(const engine::GameObject& go) {
    // The first match wins, so the order counts: a name with both "boss" and "dog" gives B, and a
    // running mech shows as r because the animator is asked before "mech". The name is lowered
    // first, through unsigned char because tolower() is undefined for negative values.
    std::string n = go.name();
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (n.find("boss") != std::string::npos) return 'B';
    if (n.find("dog") != std::string::npos) return 'd';
    if (n.find("bat") != std::string::npos) return 'b';
    if (n.find("venom") != std::string::npos) return 'v';
    if (auto* anim = go.get_component_in_children<engine::Animator>(); anim && anim->get_bool("IsRunner")) return 'r';
    if (n.find("mech") != std::string::npos) return 'm';
    return 'z';
}

char facing_arrow(engine::Vec3 forward) {
    const float yaw = std::atan2(forward.x, forward.z) * 57.29578f;  // 0 north (+z), 90 east (+x)
    // Quarter turns, wrapped by the mask: facing west is -90 degrees, so -1, and -1 & 3 is 3, the
    // '<'. South may come out as 2 or -2, and both give 2, the 'v'.
    const int sector = static_cast<int>(std::lround(yaw / 90.0f)) & 3;
    return "^>v<"[sector];
}

}  // namespace

bool TerminalView::stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

TerminalView::TerminalView(engine::World& world, std::FILE* out, std::string title)
    : world_(world), out_(out), title_(std::move(title)) {
    cookie_io_functions_t io{};
    io.write = &lines_write;
    lines_ = ::fopencookie(this, "w", io);
    // Line buffering hands a line to the view as soon as it is complete, not when a buffer fills
    // up.
    if (lines_) std::setvbuf(lines_, nullptr, _IOLBF, 0);
    std::fputs("\x1b[?25l", out_);  // no blinking cursor over the map
    std::fflush(out_);
    // These handlers hold for the whole process, and the destructor puts back the default action,
    // not an earlier handler.
    std::signal(SIGINT, restore_cursor_and_exit);
    std::signal(SIGTERM, restore_cursor_and_exit);
}

TerminalView::~TerminalView() {
    // Closed first: the flush can still call lines_write(), which prints through this view and
    // redraws it.
    if (lines_) std::fclose(lines_);
    std::fputs("\x1b[?25h", out_);
    std::fflush(out_);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

void TerminalView::tick() {
    const auto now = std::chrono::steady_clock::now();
    // With nothing on screen the first call draws at once. print_above() redraws too and so also
    // restarts the interval.
    if (drawn_ > 0 && std::chrono::duration<double>(now - last_draw_).count() < kRedrawSeconds) return;
    draw();
}

void TerminalView::draw() {
    last_draw_ = std::chrono::steady_clock::now();
    const auto rows = compose();
    std::string text;
    // compose() returns the same number of rows each time, so every old line is cleared and
    // overwritten and none is left below.
    if (drawn_ > 0) text += "\x1b[" + std::to_string(drawn_) + "F";  // back to the view's first line
    for (auto& r : rows) text += "\x1b[2K" + r + "\n";
    std::fputs(text.c_str(), out_);
    std::fflush(out_);
    drawn_ = static_cast<int>(rows.size());
}

void TerminalView::print_above(const std::string& line) {
    std::string text;
    // Goes up to the view's first line and erases from there to the end of the screen, making room
    // for the new line.
    if (drawn_ > 0) text += "\x1b[" + std::to_string(drawn_) + "F\x1b[J";
    text += line + "\n";
    std::fputs(text.c_str(), out_);
    // The old drawing is gone: with 0, draw() starts below the new line instead of climbing over
    // it. draw() also flushes.
    drawn_ = 0;
    draw();
}

// Forgets what belonged to the previous scene. The -1 values mean "not seen yet", so the first
// reading in a new scene is stored without an event. Walls are gathered once per scene here;
// colliders created later do not appear on the map.
void TerminalView::follow_scene() {
    const int handle = world_.scenes().active_scene().handle;
    if (handle == scene_) return;
    scene_ = handle;
    walls_.clear();
    event_.clear();
    last_wave_ = last_kills_ = -1;
    last_health_ = -1.0f;
    last_end_ = false;
    last_popup_.clear();
    // The level's walls: colliders that never move and stop the player.
    for (auto* c : world_.find_objects_of_type<engine::Collider>())
        if (!c->is_trigger() && !c->attached_rigidbody() && !c->game_object()->get_component_in_parent<Enmy_Stats_Script>() &&
            !c->game_object()->get_component_in_parent<playercontroller>())
            walls_.push_back(c);
}

// Compares the score and player with what the last drawing saw. A later note replaces an earlier
// one from the same call, so the order is a rising priority: wave, kill, mission end, pop-up, hit.
// Two kills between drawings make one event with the new total.
void TerminalView::note_events(Score_Script* score, playercontroller* pc) {
    const double now = world_.clock().time();
    auto note = [&](std::string e) {
        event_ = std::move(e);
        event_at_ = now;
    };
    if (score) {
        if (score->levelno != last_wave_) {
            if (last_wave_ >= 0) note("Wave " + std::to_string(score->levelno) + " begins");
            last_wave_ = score->levelno;
        }
        if (score->Score > last_kills_) {
            if (last_kills_ >= 0 && score->Score > 0) note("Zombie down (" + std::to_string(score->Score) + " kills)");
            last_kills_ = score->Score;
        }
        // Reported once; the latch opens again only when the scene changes.
        if (score->GameEnd && !last_end_) {
            const bool failed = score->MissionFailedIMG && score->MissionFailedIMG->active_self();
            note(failed ? "Mission failed" : "Mission complete");
            last_end_ = true;
        }
        // The newest pop-up text ("Head Shot", a streak's name) says more than a kill; the
        // pop-ups are the score's UITEXT copies on the hit canvas.
        if (engine::GameObject* canvas = world_.find_with_tag("HITCanves")) {
            const auto& kids = canvas->transform()->children();
            // Walks from the last child back, so the newest comes first; rfind() with position 0
            // tests for a name that starts with UITEXT.
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                engine::GameObject* g = (*it)->game_object();
                if (!g->active_in_hierarchy() || g->destroy_pending() || g->name().rfind("UITEXT", 0) != 0) continue;
                if (auto* t = g->get_component_in_children<engine::Text>(); t && !t->text.empty()) {
                    if (t->text != last_popup_) {
                        last_popup_ = t->text;
                        note(t->text);
                    }
                    // Stops at the first pop-up with text even when it was already reported; going
                    // on would announce an older one again.
                    break;
                }
            }
        }
    }
    if (pc) {
        if (last_health_ >= 0.0f && pc->hitpoints < last_health_) {
            // One point on the display is 10 hitpoints: a loss of 125 shows as 13, and a loss of 3
            // rounds to 0 but is shown as 1.
            const int lost = static_cast<int>(std::lround((last_health_ - pc->hitpoints) / 10.0f));
            note("Hit! -" + std::to_string(std::max(lost, 1)) + " health");
        }
        last_health_ = pc->hitpoints;
    }
}

// Builds the whole view as rows of text. follow_scene() has to come first, so that note_events()
// does not compare with figures from another scene. The grid is filled walls first, then zombies,
// then the player, each covering what lies beneath.
std::vector<std::string> TerminalView::compose() {
    follow_scene();
    const engine::Scene& scene = world_.scenes().active_scene();
    // The player and the score while hidden too (a run-in flies the camera over the map).
    playercontroller* pc = nullptr;
    for (auto* p : world_.find_objects_of_type<playercontroller>(true))
        if (p->game_object()->scene() == scene.handle) pc = p;
    Score_Script* score = nullptr;
    for (auto* s : world_.find_objects_of_type<Score_Script>(true))
        if (s->game_object()->scene() == scene.handle) score = s;
    note_events(score, pc);

    const int cols = std::clamp((terminal_columns(out_) - 2) | 1, 21, kMaxCols);
    std::vector<std::string> out;
    out.push_back("Overrun  " + scene.name + (title_.empty() ? "" : "  (" + title_ + ")"));
    const std::string edge = "+" + std::string(static_cast<std::size_t>(cols), '-') + "+";
    out.push_back(edge);
    std::vector<std::string> grid(kRows, std::string(static_cast<std::size_t>(cols), ' '));
    const int cx = cols / 2, cz = kRows / 2;
    // One column is a metre east-west, one row two metres north-south (terminal cells are tall).
    constexpr float kRowMetres = 2.0f;
    if (pc) {
        const engine::Vec3 p = pc->transform()->position();
        // Turns a world position into a grid cell relative to the player and says whether it is on
        // the map. Rows count downwards while z grows north, hence the minus: 3 m east and 6 m
        // north is column cx + 3, row cz - 3.
        auto cell = [&](engine::Vec3 w, int& c, int& r) {
            c = cx + static_cast<int>(std::lround(w.x - p.x));
            r = cz - static_cast<int>(std::lround((w.z - p.z) / kRowMetres));
            return c >= 0 && c < cols && r >= 0 && r < kRows;
        };
        for (auto& ref : walls_) {
            // Null once the collider is gone; the list itself is not pruned.
            engine::Collider* c = ref.get();
            if (!c || !c->game_object()->active_in_hierarchy()) continue;
            const auto b = c->bounds();
            // Only what stands between knee and head height blocks the way.
            if (b.max.y < p.y + 0.4f || b.min.y > p.y + 1.8f) continue;
            // The box is widened by half a cell on each side, so even a paper-thin wall fills at
            // least one: from 2.3 to 4.3 m east gives columns 2 to 4 right of the player. Clipping
            // to the grid leaves the first index above the last for a wall off the map, and the
            // loops then draw nothing.
            const int c0 = std::max(0, cx + static_cast<int>(std::ceil(b.min.x - p.x - 0.5f)));
            const int c1 = std::min(cols - 1, cx + static_cast<int>(std::floor(b.max.x - p.x + 0.5f)));
            // North is up, so the top row comes from max.z and the bottom row from min.z.
            const int r0 = std::max(0, cz - static_cast<int>(std::floor((b.max.z - p.z) / kRowMetres + 0.5f)));
            const int r1 = std::min(kRows - 1, cz - static_cast<int>(std::ceil((b.min.z - p.z) / kRowMetres - 0.5f)));
            for (int r = r0; r <= r1; ++r)
                for (int col = c0; col <= c1; ++col) grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(col)] = '#';
        }
        for (auto* z : world_.find_objects_of_type<Enmy_Stats_Script>()) {
            if (z->DEAD) continue;
            int c = 0, r = 0;
            if (cell(z->transform()->position(), c, r))
                grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = zombie_letter(*z->game_object());
        }
        // Written last, so a zombie in the same cell cannot hide the player.
        grid[static_cast<std::size_t>(cz)][static_cast<std::size_t>(cx)] = facing_arrow(pc->transform()->forward());
    } else {
        const std::string msg = "(no mission in play)";
        // Replaces exactly as many characters as it puts in, which keeps the row's width and the
        // right border in line.
        grid[cz].replace(static_cast<std::size_t>(std::max(0, cx - static_cast<int>(msg.size()) / 2)),
                         std::min(msg.size(), static_cast<std::size_t>(cols)), msg.substr(0, static_cast<std::size_t>(cols)));
    }
    for (auto& row : grid) out.push_back("|" + row + "|");
    out.push_back(edge);

    // The HUD's figures.
    char health[16] = "-";
    if (pc) playercontroller::format_health(pc->hitpoints, health, sizeof health);
    std::string hud = std::string("Health ") + health;
    if (score) {
        int limit = 0;
        if (Zombie_Spawner* sp = score->ZombieSpawner.get()) limit = sp->TotalEnemyLimit;
        hud += "  Wave " + std::to_string(score->levelno);
        // The total appears only when a spawner is there and its limit is above 0; a negative
        // score shows as 0.
        hud += "  Kills " + std::to_string(std::max(score->Score, 0)) + (limit > 0 ? "/" + std::to_string(limit) : "");
        hud += "  Streak " + std::to_string(std::max(score->killStreakCheck, 0));
    } else {
        hud += "  Wave -  Kills -  Streak -";
    }
    if (auto* gun = world_.find_object_of_type<genericShooter>(); gun && pc)
        hud += "  Ammo " + std::to_string(gun->currentammo) + "/" + std::to_string(gun->ammobag);
    else
        hud += "  Ammo -";
    const int secs = static_cast<int>(world_.clock().time_since_level_load());
    char t[16];
    // Minutes and two-digit seconds: 125 s gives "2:05".
    std::snprintf(t, sizeof t, "%d:%02d", secs / 60, secs % 60);
    hud += std::string("  Time ") + t;
    out.push_back(hud);
    // An event noted at 10.0 s of game time shows until 14.0, then the line falls back to a dash.
    const bool fresh = world_.clock().time() - event_at_ < kEventSeconds;
    out.push_back("Event: " + (fresh && !event_.empty() ? event_ : std::string("-")));
    out.push_back("^>v< you  # wall  z homeless  m mech  r runner  d dog  b bat  v venom  B boss");
    return out;
}

// Sleeps until the step's due time. The first call starts the schedule and already waits one step.
void RealTimePace::wait(double step) {
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
        started_ = true;
        due_ = now;
    }
    // Counted from the last due time and not from now, so the work between calls is absorbed: with
    // a 20 ms step and 5 ms of work the sleep is 15 ms, and small oversleeps do not add up.
    due_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(step));
    // A run far behind (a slow machine) does not race to catch up.
    if (due_ < now - std::chrono::milliseconds(250)) due_ = now;
    std::this_thread::sleep_until(due_);
}

}  // namespace app
