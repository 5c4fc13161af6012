/*
 * Runs the game many times as headless child processes, one for each pairing of play mode and
 * seed, then turns their text output into a Markdown report, two PNG plots and a list of broken
 * balance rules. Control starts in run_balance_report, which spawns and reaps the children and
 * reads their output files only once that loop has ended. Parsed lines then flow through summarise
 * and gun_timeline into aggregates, which the rule checks, plots and tables share. Mission numbers
 * index the summary vectors directly, so the range check made while parsing protects the later
 * steps. Broken rules are collected as text, and a non-empty list makes the exit code 1.
 */
#include "app/balance_report.h"

#include <fcntl.h>
#include <spawn.h>
#include <stb_image_write.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "game/common/profile_keys.h"

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so that the
// children inherit this process's environment.
extern char** environ;

namespace app {

namespace fs = std::filesystem;

namespace {

// Missions are numbered from 0 up to and including kLastMission, hence the extra one. Summary
// vectors have this length and are indexed by mission number.
constexpr int kMissions = game::profile::kLastMission + 1;

// Takes the vector by value because sorting reorders it, so the caller's order survives. An even
// count averages the two middle values: 10, 20, 40, 90 gives 30. Empty input gives 0, which the
// report then prints for a mission without samples.
double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Finds " key=" and reads the number after it. The leading space stops a key from matching the
// tail of a longer one, and also means a key at the very start of a line is not found. When the
// key is absent, out keeps its old value, so callers test the result before using it. Text that is
// not a number reads as 0 and still returns true.
bool field(const std::string& line, const char* key, double& out) {
    const std::string k = std::string(" ") + key + "=";
    const std::size_t at = line.find(k);
    if (at == std::string::npos) return false;
    out = std::strtod(line.c_str() + at + k.size(), nullptr);
    return true;
}

// ---- plots: a tiny raster of our own, digits only (the captions live in the Markdown).

struct Canvas {
    int w, h;
    // Three bytes per pixel, row by row from the top, starting as white. Pixel (x, y) begins at
    // byte (y * w + x) * 3.
    std::vector<unsigned char> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(static_cast<std::size_t>(w_ * h_ * 3), 255) {}
    void dot(int x, int y, const unsigned char* c) {
        // The clipping for all drawing happens here, so fill, line and number may be given
        // coordinates outside the picture.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::memcpy(&px[static_cast<std::size_t>((y * w + x) * 3)], c, 3);
    }
    // Both corners are included, so equal coordinates still paint one pixel. Corners may come in
    // either order, which the plots use when they pass a higher value, and so a smaller y, first
    // or second.
    void fill(int x0, int y0, int x1, int y1, const unsigned char* c) {
        if (x0 > x1) std::swap(x0, x1);
        if (y0 > y1) std::swap(y0, y1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dot(x, y, c);
    }
    void line(double x0, double y0, double x1, double y1, const unsigned char* c, int thick = 1) {
        // One step more than the longer extent keeps neighbouring samples at most a pixel apart,
        // so the line has no gaps. It also makes steps at least 1, so a line of zero length does
        // not divide by zero below.
        const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = static_cast<int>(std::lround(x0 + (x1 - x0) * t));
            const int y = static_cast<int>(std::lround(y0 + (y1 - y0) * t));
            // Stamps a square of side thick at each sample. The two halves round differently so
            // that even widths come out right: thick 2 covers x-1 to x, and thick 3 covers x-1 to
            // x+1.
            fill(x - thick / 2, y - thick / 2, x + (thick - 1) / 2, y + (thick - 1) / 2, c);
        }
    }
    // 3x5 digits, scaled.
    void number(int x, int y, int value, const unsigned char* c, int scale = 2) {
        // Each string is one glyph of 15 cells, five rows of three, where '1' is ink. The value
        // must not be negative, because each character of its decimal text is used as an index
        // into this table.
        static const char* kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                          "111101111101111", "111101111001111"};
        const std::string s = std::to_string(value);
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char* g = kDigits[s[i] - '0'];
            for (int r = 0; r < 5; ++r)
                for (int k = 0; k < 3; ++k)
                    if (g[r * 3 + k] == '1')
                        fill(x + static_cast<int>(i) * 4 * scale + k * scale, y + r * scale,
                             x + static_cast<int>(i) * 4 * scale + k * scale + scale - 1, y + r * scale + scale - 1, c);
        }
    }
    bool save(const fs::path& p) const { return stbi_write_png(p.string().c_str(), w, h, 3, px.data(), w * 3) != 0; }
};

const unsigned char kBlack[3] = {30, 30, 30}, kGrid[3] = {220, 220, 220}, kBlue[3] = {40, 90, 200},
                    kGreen[3] = {40, 160, 70}, kBand[3] = {255, 236, 190}, kRed[3] = {200, 50, 40};

// Maps missions and values to pixels inside the margins. It is built by aggregate initialisation,
// so the field order is part of its use. It holds the canvas by reference, and the canvas must
// outlive it.
struct Axes {
    int left = 60, right = 20, top = 20, bottom = 40;
    double ymax;
    Canvas& c;
    double x(int mission) const {
        // The half centres a mission within its column. On a 640 wide canvas with margins 60 and
        // 20, ten missions get 56 pixels each, and mission 1 sits at 60 + 560 * 1.5 / 10 = 144.
        return left + (c.w - left - right) * (mission + 0.5) / kMissions;
    }
    // Pixel rows grow downwards, so larger values give smaller results. With height 360, margins
    // 20 and 40 and ymax 100, value 0 lands on row 320, 50 on 170 and 100 on 20.
    double y(double v) const { return c.h - bottom - (c.h - top - bottom) * v / ymax; }
    void draw(double ystep) {
        // The small tolerance keeps the top grid line when repeated addition lands just above
        // ymax. The step must be positive or the loop does not end.
        for (double v = 0; v <= ymax + 1e-9; v += ystep) {
            c.line(left, y(v), c.w - right, y(v), kGrid);
            c.number(8, static_cast<int>(y(v)) - 5, static_cast<int>(v), kBlack);
        }
        c.line(left, y(0), c.w - right, y(0), kBlack);
        c.line(left, top, left, y(0), kBlack);
        for (int m = 0; m < kMissions; ++m) c.number(static_cast<int>(x(m)) - 3, c.h - bottom + 10, m, kBlack);
    }
};

// Draws back to front: goal bands, then grid and axes, then the series, with Normal last so that
// it stays on top where lines cross. The summaries must hold kMissions entries.
bool plot_win_rate(const std::vector<MissionSummary>& ms, const fs::path& file) {
    Canvas c(640, 360);
    Axes a{60, 20, 20, 40, 100.0, c};
    // The target bands: mission 1 at 95 or more, mission 9 within 55-80.
    c.fill(static_cast<int>(a.x(1) - 12), static_cast<int>(a.y(100)), static_cast<int>(a.x(1) + 12),
           static_cast<int>(a.y(95)), kBand);
    c.fill(static_cast<int>(a.x(9) - 12), static_cast<int>(a.y(80)), static_cast<int>(a.x(9) + 12),
           static_cast<int>(a.y(55)), kBand);
    a.draw(20);
    // A rate below zero means the mission had no tries. Such a mission gets no marker, and the
    // line joins its neighbours directly across the gap. The negative starting px marks that there
    // is no earlier point to join.
    auto series = [&](auto rate, const unsigned char* col) {
        double px = -1, py = -1;
        for (int m = 0; m < kMissions; ++m) {
            const double r = rate(ms[static_cast<std::size_t>(m)]);
            if (r < 0) continue;
            const double X = a.x(m), Y = a.y(100.0 * r);
            if (px >= 0) c.line(px, py, X, Y, col, 2);
            c.fill(static_cast<int>(X) - 3, static_cast<int>(Y) - 3, static_cast<int>(X) + 3, static_cast<int>(Y) + 3, col);
            px = X;
            py = Y;
        }
    };
    series([](const MissionSummary& s) { return s.easy_tries ? double(s.easy_wins) / s.easy_tries : -1.0; }, kGreen);
    series([](const MissionSummary& s) { return s.hard_tries ? double(s.hard_wins) / s.hard_tries : -1.0; }, kRed);
    series([](const MissionSummary& s) { return s.tries ? double(s.wins) / s.tries : -1.0; }, kBlue);
    return c.save(file);
}

bool plot_duration(const std::vector<MissionSummary>& ms, const fs::path& file) {
    Canvas c(640, 360);
    // The scale ends at 420 seconds, a minute above the 120 to 360 second band. The upper end of a
    // bar is cut to 420 so that a very long win does not run into the top margin.
    Axes a{60, 20, 20, 40, 420.0, c};
    c.fill(a.left + 1, static_cast<int>(a.y(360)), c.w - a.right, static_cast<int>(a.y(120)), kBand);
    a.draw(60);
    for (int m = 0; m < kMissions; ++m) {
        const MissionSummary& s = ms[static_cast<std::size_t>(m)];
        // Durations are gathered from won tries only, so a mission without a win has nothing to
        // draw.
        if (s.wins == 0) continue;
        const double X = a.x(m);
        c.line(X, a.y(s.dur_min), X, a.y(std::min(s.dur_max, 420.0)), kBlue, 3);
        c.fill(static_cast<int>(X) - 8, static_cast<int>(a.y(s.dur_min)), static_cast<int>(X) + 8,
               static_cast<int>(a.y(s.dur_min)), kBlue);
        c.fill(static_cast<int>(X) - 8, static_cast<int>(a.y(std::min(s.dur_max, 420.0))), static_cast<int>(X) + 8,
               static_cast<int>(a.y(std::min(s.dur_max, 420.0))), kBlue);
        c.fill(static_cast<int>(X) - 5, static_cast<int>(a.y(s.dur_median)) - 5, static_cast<int>(X) + 5,
               static_cast<int>(a.y(s.dur_median)) + 5, kRed);
    }
    return c.save(file);
}

// Sorts a child's output into tries and, if asked for, menu lines, keeping the order in which they
// were printed; summarise and gun_timeline both depend on that order. Other lines are skipped. A
// file that cannot be opened yields an empty run rather than an error.
std::vector<TryResult> read_run(const fs::path& file, std::vector<MenuLine>* menus = nullptr) {
    std::vector<TryResult> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        TryResult t;
        MenuLine l;
        if (parse_try_line(line, t)) out.push_back(t);
        else if (menus && parse_menu_line(line, l)) menus->push_back(l);
    }
    return out;
}

// Rounds to a whole percentage, so 2 of 3 gives "67%". With nothing to divide by it returns "-",
// which keeps "no tries" apart from "no wins".
std::string pct(int a, int n) {
    if (n == 0) return "-";
    char b[32];
    std::snprintf(b, sizeof b, "%.0f%%", 100.0 * a / n);
    return b;
}

}  // namespace

bool parse_try_line(const std::string& line, TryResult& t) {
    int m = -1;
    char word[16] = {};
    // The width 15 leaves room for the terminating null in word. The range check matters beyond
    // parsing, since summarise uses the mission as an index without testing it again.
    if (std::sscanf(line.c_str(), "mission %d: %15s", &m, word) != 2 || m < 0 || m >= kMissions) return false;
    t = TryResult{};
    t.mission = m;
    const std::string w = word;
    if (w == "won") t.won = true;
    else if (w != "lost" && w != "failed") return false;
    // A try that ended as "failed" is counted as a timeout even without the marker text.
    t.timeout = line.find("(timeout)") != std::string::npos || w == "failed";
    // Death is not printed but deduced: a try that was not won, did not time out and was not quit.
    // So "mission 3: lost (quit)" is neither a death nor a timeout.
    t.died = !t.won && !t.timeout && line.find("(quit)") == std::string::npos;
    double v = 0;
    // These fields are optional. One that is missing leaves the default set by the reset above,
    // and the line still counts as a try.
    if (field(line, "kills", v)) t.kills = static_cast<int>(v);
    if (field(line, "heads", v)) t.heads = static_cast<int>(v);
    if (field(line, "game_s", v)) t.game_s = v;
    if (field(line, "first_blow_s", v)) t.first_blow_s = v;
    if (field(line, "cash", v)) t.cash = static_cast<int>(v);
    if (field(line, "gold", v)) t.gold = static_cast<int>(v);
    if (field(line, "gun", v)) t.gun = static_cast<int>(v);
    return true;
}

bool parse_menu_line(const std::string& line, MenuLine& t) {
    char word[16] = {};
    if (std::sscanf(line.c_str(), "menus: %15s", word) != 1) return false;
    const std::string w = word;
    t = MenuLine{};
    if (w == "visit") t.kind = MenuLine::Kind::Visit;
    else if (w == "bought") t.kind = MenuLine::Kind::Gun;
    else if (w == "upgraded") t.kind = MenuLine::Kind::Upgrade;
    else return false;
    double v = 0;
    // The one field a menu line must have, since waits are measured in missions. The others keep
    // their defaults when missing.
    if (!field(line, "after_mission", v)) return false;
    t.after_mission = static_cast<int>(v);
    if (field(line, "gun", v)) t.gun = static_cast<int>(v);
    if (field(line, "wants", v)) t.wants = static_cast<int>(v);
    if (field(line, "price", v)) t.price = static_cast<int>(v);
    return true;
}

// Replays each Normal run's menu lines in order as a small state machine. wanting_since holds the
// mission after which the current want began, or -1 when nothing is wanted. Example: a visit after
// mission 2 wants a gun, the visit after 3 still does, and a purchase follows after 4, so the wait
// recorded is 4 - 2 = 2. All state restarts with the next run.
GunTimeline gun_timeline(const std::vector<std::vector<MenuLine>>& runs) {
    GunTimeline out;
    for (const auto& run : runs) {
        int wanting_since = -1, levels = 0, up_cash = 0, gun_cash = 0, last_visit = -1;
        bool bought_here = false;
        for (const MenuLine& l : run) {
            if (l.kind == MenuLine::Kind::Upgrade) {
                ++levels;
                up_cash += l.price;
                continue;
            }
            if (l.kind == MenuLine::Kind::Gun) {
                if (l.gun >= 0) {
                    // Grows the table to reach this slot before the reference below is taken,
                    // because a resize may move the elements. Slots passed over stay at zero
                    // purchases.
                    if (static_cast<std::size_t>(l.gun) >= out.guns.size()) out.guns.resize(static_cast<std::size_t>(l.gun) + 1);
                    auto& g = out.guns[static_cast<std::size_t>(l.gun)];
                    ++g.bought;
                    g.after.push_back(l.after_mission);
                }
                gun_cash += l.price;
                // Only the first gun bought in a visit records a wait; a second one before the
                // closing visit line would otherwise add a false 0. A gun bought without an
                // earlier want counts as a wait of 0.
                if (!bought_here) out.waits.push_back(wanting_since >= 0 ? l.after_mission - wanting_since : 0);
                bought_here = true;
                wanting_since = -1;
                continue;
            }
            // A visit's line closes it: what it wants next starts a wait.
            bought_here = false;
            last_visit = l.after_mission;
            if (l.wants < 0) wanting_since = -1;
            else if (wanting_since < 0) wanting_since = l.after_mission;
        }
        // The last mission ends the run; a want older than 3 missions by then was never met.
        if (wanting_since >= 0 && last_visit >= 0 && last_visit + 1 - wanting_since > 3) ++out.still_wanting;
        out.upgrade_levels.push_back(levels);
        out.upgrade_cash.push_back(up_cash);
        out.gun_cash.push_back(gun_cash);
    }
    return out;
}

std::vector<std::string> check_gun_rules(const GunTimeline& t) {
    std::vector<std::string> broken;
    // The empty case is handled first because max_element would return the end iterator, which
    // must not be dereferenced. Only the longest wait is reported, however many exceed the limit.
    const int worst = t.waits.empty() ? 0 : *std::max_element(t.waits.begin(), t.waits.end());
    if (worst > 3) broken.push_back("a new gun took " + std::to_string(worst) + " missions to afford (the rule is 1-3)");
    if (t.still_wanting > 0)
        broken.push_back(std::to_string(t.still_wanting) + " run(s) wanted a new gun for more than 3 missions and never bought it");
    return broken;
}

// Gives the 95% Wilson score interval for a win rate, with 1.96 as the normal quantile. It stays
// useful for few tries and for rates of 0 or 1: 5 wins of 5 gives about 0.57 to 1.0, not a width
// of zero. Without tries it returns the full range, meaning nothing is known.
void wilson(int wins, int n, double& lo, double& hi) {
    if (n <= 0) {
        lo = 0.0;
        hi = 1.0;
        return;
    }
    const double z = 1.96, p = static_cast<double>(wins) / n, z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2 / (4.0 * n * n)) / (1 + z2 / n);
    lo = std::max(0.0, centre - half);
    hi = std::min(1.0, centre + half);
}

// Folds the runs of the four modes into one summary per mission. Counters and maxima are updated
// directly, while values that need a median are collected in side vectors first and reduced at the
// end. Only Normal runs feed durations, kills, head shots, cash and guns; Easy and Hard add just
// tries and wins.
std::vector<MissionSummary> summarise(const std::vector<std::vector<TryResult>>& normal,
                                      const std::vector<std::vector<TryResult>>& idle,
                                      const std::vector<std::vector<TryResult>>& easy,
                                      const std::vector<std::vector<TryResult>>& hard) {
    std::vector<MissionSummary> out(kMissions);
    std::vector<std::vector<double>> dur(kMissions), kills(kMissions), heads(kMissions), cash(kMissions);
    std::vector<std::map<int, int>> guns(kMissions);
    for (const auto& run : normal) {
        for (std::size_t i = 0; i < run.size(); ++i) {
            const TryResult& t = run[i];
            MissionSummary& s = out[static_cast<std::size_t>(t.mission)];
            const auto m = static_cast<std::size_t>(t.mission);
            ++s.tries;
            if (t.won) {
                ++s.wins;
                dur[m].push_back(t.game_s);
            }
            if (t.died) ++s.deaths;
            if (t.timeout) ++s.timeouts;
            kills[m].push_back(t.kills);
            heads[m].push_back(t.heads);
            s.first_blow_max = std::max(s.first_blow_max, t.first_blow_s);
            ++guns[m][t.gun];
            // The mission's last try in this run: what the player carries on with.
            if (i + 1 == run.size() || run[i + 1].mission != t.mission) cash[m].push_back(t.cash);
        }
    }
    for (const auto& run : idle)
        for (const TryResult& t : run) {
            MissionSummary& s = out[static_cast<std::size_t>(t.mission)];
            ++s.idle_tries;
            if (t.died) ++s.idle_deaths;
            // A negative time means no blow landed. It needs its own flag, because the maximum
            // below would let another run's time hide it.
            if (t.first_blow_s < 0) s.idle_blow_missing = true;
            s.idle_first_blow_max = std::max(s.idle_first_blow_max, t.first_blow_s);
        }
    for (const auto& run : easy)
        for (const TryResult& t : run) {
            MissionSummary& s = out[static_cast<std::size_t>(t.mission)];
            ++s.easy_tries;
            if (t.won) ++s.easy_wins;
        }
    for (const auto& run : hard)
        for (const TryResult& t : run) {
            MissionSummary& s = out[static_cast<std::size_t>(t.mission)];
            ++s.hard_tries;
            if (t.won) ++s.hard_wins;
        }
    for (int m = 0; m < kMissions; ++m) {
        MissionSummary& s = out[static_cast<std::size_t>(m)];
        const auto i = static_cast<std::size_t>(m);
        if (!dur[i].empty()) {
            s.dur_min = *std::min_element(dur[i].begin(), dur[i].end());
            s.dur_max = *std::max_element(dur[i].begin(), dur[i].end());
            s.dur_median = median(dur[i]);
        }
        s.kills_median = median(kills[i]);
        s.heads_median = median(heads[i]);
        s.cash_median = median(cash[i]);
        int best = -1;
        for (auto [g, n] : guns[i])
            if (n > best) {
                best = n;
                s.gun = g;
            }
    }
    return out;
}

// Tests the summaries against the balance goals and returns one sentence for each breach; an empty
// result means all checks passed. The idle checks look at plain counts and times, while the
// win-rate checks use intervals so that chance in a few seeds does not trip them.
std::vector<std::string> check_rules(const std::vector<MissionSummary>& ms) {
    std::vector<std::string> broken;
    char b[256];
    for (int m = 0; m < static_cast<int>(ms.size()); ++m) {
        const MissionSummary& s = ms[static_cast<std::size_t>(m)];
        if (s.idle_tries == 0) continue;
        // Mission 0 is the tutorial, which keeps the player alive by design; the blows still land.
        if (m > 0 && s.idle_deaths < s.idle_tries) {
            std::snprintf(b, sizeof b, "mission %d: an idle player survived %d of %d runs", m,
                          s.idle_tries - s.idle_deaths, s.idle_tries);
            broken.emplace_back(b);
        }
        if (s.idle_blow_missing || s.idle_first_blow_max > 60.0) {
            std::snprintf(b, sizeof b, "mission %d: the first blow on an idle player came %s", m,
                          s.idle_blow_missing ? "never in a run" : "later than 60 s after the first zombie");
            broken.emplace_back(b);
        }
    }
    auto rate_check = [&](int m, double lo_goal, double hi_goal, int wins, int tries, const char* what) {
        double lo = 0, hi = 0;
        wilson(wins, tries, lo, hi);
        // A goal is missed only if the whole interval lies outside it. Against 95-100%, 4 wins of
        // 5 reach up to about 96% and pass, while 3 of 5 reach only about 88% and fail. Zero tries
        // needs its own test, since the full range returned by wilson would overlap any goal.
        if (tries == 0 || hi < lo_goal || lo > hi_goal) {
            std::snprintf(b, sizeof b, "mission %d: %s win rate %d/%d (95%% interval %.0f-%.0f%%) misses %.0f-%.0f%%", m,
                          what, wins, tries, 100 * lo, 100 * hi, 100 * lo_goal, 100 * hi_goal);
            broken.emplace_back(b);
        }
    };
    // The checks below use fixed mission numbers, so they run only on a full set of summaries.
    if (ms.size() == static_cast<std::size_t>(kMissions)) {
        rate_check(1, 0.95, 1.0, ms[1].wins, ms[1].tries, "Normal");
        rate_check(9, 0.55, 0.80, ms[9].wins, ms[9].tries, "Normal");
        if (ms[9].easy_tries) rate_check(9, 0.90, 1.0, ms[9].easy_wins, ms[9].easy_tries, "Easy");
        // Compares neighbouring missions, leaving mission 0 out.
        for (int m = 1; m + 1 < kMissions; ++m) {
            double lo_a = 0, hi_a = 0, lo_b = 0, hi_b = 0;
            wilson(ms[m].wins, ms[m].tries, lo_a, hi_a);
            wilson(ms[m + 1].wins, ms[m + 1].tries, lo_b, hi_b);
            // Sets the low end of the earlier rate against the high end of the later one, so the
            // fall must be clear of both uncertainties. From 20/20 to 10/20 the gap is about 0.84
            // - 0.70 = 0.14 and passes; from 20/20 to 8/20 it is about 0.84 - 0.61 = 0.23 and is
            // reported.
            if (lo_a - hi_b > 0.15) {
                std::snprintf(b, sizeof b, "missions %d to %d: the win rate falls by more than 15 points (%d/%d, %d/%d)",
                              m, m + 1, ms[m].wins, ms[m].tries, ms[m + 1].wins, ms[m + 1].tries);
                broken.emplace_back(b);
            }
        }
    }
    return broken;
}

// Works in stages: create the folders, run the jobs in parallel, parse their files, judge the
// rules, then write plots, Markdown and a console summary. Failed runs do not stop the report;
// they are added to the broken rules. Returns 0 only when nothing is broken, and 1 also when the
// output folder cannot be created.
int run_balance_report(const AppOptions& opt, const char* argv0) {
    const fs::path dir = opt.balance_report;
    std::error_code ec;
    fs::create_directories(dir / "runs", ec);
    if (ec) {
        std::fprintf(stderr, "overrun: cannot create '%s': %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }
    // The link names the running binary itself, so the children use the same program whatever the
    // current directory. argv0 is the fallback, and posix_spawn does not search PATH for it.
    std::string exe = fs::read_symlink("/proc/self/exe", ec).string();
    if (ec) exe = argv0;

    struct Job {
        std::string mode;  // normal, idle, easy
        int seed;
        // Nonzero only while the child is running; it links a finished process back to its job.
        pid_t pid = 0;
    };
    std::vector<Job> jobs;
    for (const char* mode : {"normal", "idle", "easy", "hard"})
        for (int s = 1; s <= opt.seeds; ++s) jobs.push_back({mode, s});

    // hardware_concurrency may return 0 when the number is unknown, and at least one job must be
    // able to run.
    const int cores = opt.jobs > 0 ? opt.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const bool tty = isatty(STDERR_FILENO) != 0;
    std::size_t next = 0;
    int running = 0, done = 0, failed = 0;
    auto progress = [&](bool last) {
        // On a terminal the carriage return rewrites one line in place. In a redirected log each
        // update gets its own line.
        std::fprintf(stderr, "%sbalance report: %d/%zu runs done, %d running%s", tty ? "\r" : "", done, jobs.size(),
                     running, last || !tty ? "\n" : "");
        std::fflush(stderr);
    };
    auto start = [&](Job& j) {
        const std::string name = j.mode + "_" + std::to_string(j.seed);
        const fs::path profile = dir / "profiles" / name;
        fs::remove_all(profile, ec);  // every run starts from a fresh profile
        fs::create_directories(profile, ec);
        std::vector<std::string> args = {exe,      "--headless", "--autoplay", "--missions", "0-9", "--seed",
                                         std::to_string(j.seed), "--data-dir", profile.string(),
                                         "--stats"};
        if (j.mode == "idle") args.push_back("--idle");
        args.push_back("--difficulty");
        // Idle runs play on Normal difficulty, so idle is passed as a separate switch and not as a
        // difficulty.
        args.push_back(j.mode == "easy" || j.mode == "hard" ? j.mode : "normal");
        // These pointers refer to the characters inside args, so args must be complete before this
        // point: a later push_back could move the strings. The argument array must end with a null
        // pointer.
        std::vector<char*> av;
        for (auto& a : args) av.push_back(a.data());
        av.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child's standard output is the data that read_run parses later, so its error
        // messages go to a separate log. Both files are truncated when opened, which drops the
        // output of an earlier report in the same folder.
        const std::string out = (dir / "runs" / (name + ".txt")).string();
        const std::string err = (dir / "runs" / (name + ".log")).string();
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int rc = posix_spawn(&j.pid, exe.c_str(), &fa, nullptr, av.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // posix_spawn returns the error number itself, which is why rc goes to strerror. The job
        // is counted as done as well as failed, or the loop below would keep waiting for it.
        if (rc != 0) {
            std::fprintf(stderr, "\noverrun: cannot start '%s': %s\n", exe.c_str(), std::strerror(rc));
            j.pid = 0;
            ++failed;
            ++done;
            return;
        }
        ++running;
    };
    const auto wall_start = std::chrono::steady_clock::now();
    progress(false);
    while (done < static_cast<int>(jobs.size())) {
        while (running < cores && next < jobs.size()) start(jobs[next++]);
        // Reached with nothing running when the remaining starts all failed; there is no child
        // left to wait for.
        if (running == 0) break;
        int status = 0;
        // Blocks until any child ends, which frees one place for the next job.
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) break;
        for (Job& j : jobs)
            if (j.pid == pid) {
                // Clearing the number keeps a finished job from matching if the system gives the
                // same process number to a later child.
                j.pid = 0;
                --running;
                ++done;
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    ++failed;
                    std::fprintf(stderr, "%soverrun: the %s run of seed %d ended with status %d (see runs/%s_%d.log)\n",
                                 tty ? "\n" : "", j.mode.c_str(), j.seed, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                                 j.mode.c_str(), j.seed);
                }
            }
        progress(false);
    }
    progress(true);
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

    std::vector<std::vector<TryResult>> normal, idle, easy, hard;
    std::vector<std::vector<MenuLine>> menus;
    for (const Job& j : jobs) {
        std::vector<MenuLine> lines;
        auto run = read_run(dir / "runs" / (j.mode + "_" + std::to_string(j.seed) + ".txt"), &lines);
        // Menu lines are kept for Normal runs only, so the gun statistics describe that mode. An
        // empty list is pushed too, which keeps menus.size() equal to the number of Normal runs.
        if (j.mode == "normal") menus.push_back(std::move(lines));
        (j.mode == "normal" ? normal : j.mode == "idle" ? idle : j.mode == "easy" ? easy : hard).push_back(std::move(run));
    }
    const std::vector<MissionSummary> ms = summarise(normal, idle, easy, hard);
    const GunTimeline guns = gun_timeline(menus);
    std::vector<std::string> broken = check_rules(ms);
    for (auto& b : check_gun_rules(guns)) broken.push_back(std::move(b));
    if (failed) broken.push_back(std::to_string(failed) + " run(s) did not finish");

    // The second plot is not attempted if the first cannot be written.
    const bool plots = plot_win_rate(ms, dir / "balance_win_rate.png") && plot_duration(ms, dir / "balance_duration.png");
    if (!plots) broken.emplace_back("the plots could not be written");

    std::ostringstream md;
    md << "# Balance report\n\n"
       << "Made by `overrun --balance-report DIR --seeds " << opt.seeds << "`: for each seed the bot plays the ten "
       << "missions in a row from a fresh profile on Normal, as a player does: splash, privacy screen, the tutorial, "
       << "then each mission from the menus after shopping in the gun screen (a lost mission is played again "
       << "through the end screen's Restart, up to five tries), once more standing still (`--idle`: it only does "
       << "what the tutorial's lessons ask), once on Easy and once on Hard. "
       << "Times are game time. Win rate = won tries / tries.\n\n";
    md << "## Normal\n\n"
       << "| Mission | Win rate | Tries | Won in s (min / median / max) | Deaths | Timeouts | Kills | Head shots | "
          "Cash at the end | Gun |\n"
       << "|---|---|---|---|---|---|---|---|---|---|\n";
    char row[512];
    for (int m = 0; m < kMissions; ++m) {
        const MissionSummary& s = ms[static_cast<std::size_t>(m)];
        std::snprintf(row, sizeof row, "| %d | %s | %d | %.0f / %.0f / %.0f | %d | %d | %.0f | %.0f | %.0f | %d |\n", m,
                      pct(s.wins, s.tries).c_str(), s.tries, s.dur_min, s.dur_median, s.dur_max, s.deaths, s.timeouts,
                      s.kills_median, s.heads_median, s.cash_median, s.gun);
        md << row;
    }
    md << "\nKills and head shots are medians per try; cash is the median once the mission is behind the player; "
          "gun is the slot most tries had equipped.\n\n";
    md << "## Standing still, Easy and Hard\n\n"
       << "| Mission | Idle: died | Idle: latest first blow (s after the first zombie) | Easy: win rate | Hard: win rate |\n"
       << "|---|---|---|---|---|\n";
    for (int m = 0; m < kMissions; ++m) {
        const MissionSummary& s = ms[static_cast<std::size_t>(m)];
        std::snprintf(row, sizeof row, "| %d | %d of %d%s | %.1f | %s | %s |\n", m, s.idle_deaths, s.idle_tries,
                      m == 0 ? " (the tutorial keeps the player alive)" : "", s.idle_first_blow_max,
                      pct(s.easy_wins, s.easy_tries).c_str(), pct(s.hard_wins, s.hard_tries).c_str());
        md << row;
    }
    md << "\n## Guns and upgrades (Normal)\n\n"
       << "The bot's buying policy: in the gun screen it judges a gun by its shown damage x fire-rate ratings (the "
          "knife, with no magazine, is left alone), buys the best-rated gun it can afford with cash that beats its "
          "best gun, declines a gun whose question asks for gold, carries its best gun, and with nothing better to "
          "buy buys upgrade levels of that gun, cheapest first, keeping at least half the price of the next better "
          "gun. It never spends gold and buys nothing in the shop (its packs cost real money), so every win here "
          "is one without a gold purchase.\n\n"
       << "| Gun | Runs that bought it | Bought after mission (min / median / max) |\n|---|---|---|\n";
    for (std::size_t g = 0; g < guns.guns.size(); ++g) {
        const auto& gun = guns.guns[g];
        // Besides hiding guns nobody bought, this ensures gun.after has an entry, which the min
        // and max lookups below need.
        if (gun.bought == 0) continue;
        std::vector<double> after(gun.after.begin(), gun.after.end());
        std::snprintf(row, sizeof row, "| %zu | %d of %zu | %d / %.0f / %d |\n", g, gun.bought, menus.size(),
                      *std::min_element(gun.after.begin(), gun.after.end()), median(after),
                      *std::max_element(gun.after.begin(), gun.after.end()));
        md << row;
    }
    {
        // Counts how often each wait occurred. The map sorts by length, so waits of 0, 2, 0, 1
        // print as 0 missions: 2, 1 missions: 1, 2 missions: 1.
        std::map<int, int> waits;
        for (int w : guns.waits) ++waits[w];
        md << "\nMissions from first wanting a new gun (the cheapest better one) to buying one: ";
        bool first = true;
        for (auto [w, n] : waits) {
            md << (first ? "" : ", ") << w << " missions: " << n << " purchases";
            first = false;
        }
        if (waits.empty()) md << "none";
        md << "; runs still wanting one after more than 3 missions: " << guns.still_wanting << ".\n\n";
        std::vector<double> lv(guns.upgrade_levels.begin(), guns.upgrade_levels.end());
        std::vector<double> uc(guns.upgrade_cash.begin(), guns.upgrade_cash.end());
        std::vector<double> gc(guns.gun_cash.begin(), guns.gun_cash.end());
        std::snprintf(row, sizeof row,
                      "Per run (median): %.0f upgrade levels bought for %.0f cash; %.0f cash spent on guns.\n", median(lv),
                      median(uc), median(gc));
        md << row;
    }
    md << "\n## Plots\n\n"
       << "![Win rate by mission](balance_win_rate.png)\n\n"
       << "Win rate (%) against mission number: Normal in blue, Easy in green, Hard in red; the shaded boxes are the goals "
          "(mission 1 at 95% or more, mission 9 within 55-80%).\n\n"
       << "![Duration of won missions](balance_duration.png)\n\n"
       << "Seconds of game time of won missions: bars from the shortest to the longest, the median in red; the "
          "shaded band is 2-6 minutes.\n\n";
    std::snprintf(row, sizeof row, "The %zu runs took %.0f s of wall time, %d at a time%s.\n\n",
                  jobs.size(), wall_s, cores, opt.jobs > 0 ? "" : " (one per core)");
    md << row;
    md << "## Rules\n\n";
    if (broken.empty()) md << "All hold on these runs.\n";
    for (const auto& r : broken) md << "- broken: " << r << "\n";
    md << "\nWin-rate rules are judged on the 95% (Wilson) interval of each rate, so a few seeds fail only on a "
          "clear breach.\n";
    // The temporary stream is closed at the end of this statement, so the file is written out
    // before its path is printed.
    std::ofstream(dir / "balance.md") << md.str();

    std::printf("balance report: %s\n", (dir / "balance.md").string().c_str());
    for (int m = 0; m < kMissions; ++m) {
        const MissionSummary& s = ms[static_cast<std::size_t>(m)];
        std::printf("mission %d: win %s of %d tries, won in %.0f/%.0f/%.0f s, idle died %d/%d, easy %s, hard %s, "
                    "cash %.0f, gun %d\n",
                    m, pct(s.wins, s.tries).c_str(), s.tries, s.dur_min, s.dur_median, s.dur_max, s.idle_deaths,
                    s.idle_tries, pct(s.easy_wins, s.easy_tries).c_str(), pct(s.hard_wins, s.hard_tries).c_str(),
                    s.cash_median, s.gun);
    }
    for (const auto& r : broken) std::printf("broken: %s\n", r.c_str());
    // Lets a script use the exit code as a pass or fail result.
    return broken.empty() ? 0 : 1;
}

}  // namespace app
