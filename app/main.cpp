// overrun: the game's executable. Parses the command line, opens the profile, registers
// the scenes and runs frames — in a window, or headless with a fixed step.

// On Android and iOS SDL's own entry point starts the game: this renames main() to
// SDL_main() there (and leaves it alone on Linux).
#include <SDL2/SDL_main.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/balance_report.h"
#include "app/session.h"
#include "engine/automation/script_runner.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/prefs.h"
#include "game/common/profile_backup.h"

namespace {

// One row of the option table, used both to print the help and to parse. The value text has two
// jobs: it is the placeholder shown to the user, and its being non-null makes parse take the next
// argument.
struct OptionInfo {
    const char* name;
    const char* value;  // nullptr: a flag
    const char* help;
};

// An option needs a row here and a branch in parse. Without the row it is refused as unknown; with
// a row but no branch it would be accepted and quietly do nothing.
const OptionInfo kOptions[] = {
    {"--help", nullptr, "show this help and exit"},
    {"--headless", nullptr, "run without a window (null renderer and sound)"},
    {"--script", "FILE", "run an automation script (see docs/automation.md)"},
    {"--data-dir", "DIR", "where the profile and caches live (default $XDG_DATA_HOME/overrun)"},
    {"--seed", "N", "seed of the random generator, 0 to 2^64-1 (default 1)"},
    {"--fps", "N", "frames per second, 1 to 1000: the headless step is 1/N s, the window's frame cap (default 60)"},
    {"--frames", "N", "stop after N frames, 1 to 100000000"},
    {"--log", "FILE", "also append the debug log to FILE"},
    {"--platform", "NAME", "android, ios or linux (default linux): a desktop run standing in for a phone"},
    {"--publisher-url", "URL", "base address of the publisher's server"},
    {"--screenshot", "FILE", "write the last frame of the run to FILE (PNG), then exit"},
    {"--scene", "NAME", "start in this scene"},
    {"--autoplay", nullptr, "a bot plays (headless)"},
    {"--missions", "A-B", "missions the bot plays"},
    {"--stats", nullptr, "with --autoplay: head shots, first blow, cash... on each result line, and a totals line"},
    {"--idle", nullptr, "with --autoplay: the bot stands still (does only what a lesson asks)"},
    {"--difficulty", "LEVEL", "easy, normal or hard: stored in the profile before the bot plays"},
    {"--balance-report", "DIR", "play the campaign on --seeds seeds (one process per core), write the report to DIR"},
    {"--seeds", "N", "seeds of the balance report (default 20)"},
    {"--jobs", "N", "runs of the balance report at once, 1 to 256 (default one per core)"},
    {"--bench", nullptr, "print frame timings as JSON at the end of the run (not with --bench-wave)"},
    {"--bench-wave", "N", "run the fixed zombie-wave workload with N zombies (1 to 1000) and print its timings"},
    {"--fullscreen", nullptr, "start in fullscreen"},
    {"--size", "WxH", "window size, 320x240 to 16384x16384 (default 1280x720)"},
    {"--gles", nullptr, "an OpenGL ES 3.0 context, as on a phone (android and ios runs always use one)"},
    {"--safe-area", "L,T,R,B", "keep the UI out of these window-pixel insets (a notch, rounded corners)"},
    {"--dpi", "N", "the display's density in dots per inch: controls keep their size in millimetres"},
    {"--fast", nullptr, "a headless run on a terminal goes at full speed (default: real time)"},
    {"--verbose", nullptr, "mirror the debug log (<data folder>/logs/overrun.log) to the terminal"},
    {"--replay", "FILE", "play a recorded mission again (<data folder>/replays) and check its result"},
    {"--store-auto", "ANSWER", "buy, cancel or fail: the test store answers each purchase so, without a tap"},
    {"--export-profile", "FILE", "back the profile up to FILE, then exit"},
    {"--import-profile", "FILE", "restore the profile from a backup FILE (shows what it replaces and asks), then exit"},
};

// The left column is 22 characters wide. The longest entries, such as "--export-profile FILE",
// take 21, so a longer new one would push its help text out of line.
void print_help() {
    std::printf("Overrun: a first-person zombie shooter.\n\nusage: overrun [options]\n\n");
    for (auto& o : kOptions) {
        std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::printf("  %-22s %s\n", left.c_str(), o.help);
    }
}

// Bounds of the numeric options: past them a value is refused, never wrapped.
constexpr long long kMaxFps = 1000;
constexpr long long kMaxFrames = 100000000;  // about 19 days at 60 fps
constexpr long long kMaxBenchWave = 1000;
constexpr int kMaxSide = 16384;

// Decimal digits only (no sign, no spaces, no hex), within [lo, hi].
bool to_bounded(const std::string& s, unsigned long long lo, unsigned long long hi, unsigned long long& out) {
    // 2^64-1 has 20 digits, so a longer text is refused before the loop, even if it is only
    // leading zeros.
    if (s.empty() || s.size() > 20) return false;
    unsigned long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so v never wraps. With v at 1844674407370955161, a last digit
        // 5 gives a limit of the same number and passes, making 2^64-1; a digit 6 lowers the limit
        // by one and is refused.
        if (v > (~0ull - d) / 10) return false;  // past 2^64 - 1
        v = v * 10 + d;
    }
    if (v < lo || v > hi) return false;
    // Written on success alone: a refused value leaves the caller's variable as it was.
    out = v;
    return true;
}

std::string escaped(const std::string& v) { return engine::log::escaped(v); }

// A value as the user typed it, escaped, long ones cut.
std::string shown(const std::string& v) { return engine::log::escaped(v, 80); }

// Returns 0 on success, else the exit code; `err` says why.
int parse(int argc, char** argv, app::AppOptions& o, std::string& err) {
    // Arguments are taken from left to right and the first error ends the parse, so options before
    // it are already stored in `o`. A repeated option that takes a value overwrites the earlier
    // one.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const OptionInfo* option = nullptr;
        for (auto& s : kOptions)
            if (a == s.name) option = &s;
        if (!option) {
            err = "unknown option '" + shown(a) + "' (try --help)";
            return 2;
        }
        std::string v;
        if (option->value) {
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with dashes; an error arises here just when the command line ends.
            if (i + 1 >= argc) {
                err = a + " needs a value: " + option->value;
                return 2;
            }
            v = argv[++i];
        }
        unsigned long long n = 0;
        // Checks the value of the current option and leaves the number in `n`. On failure it has
        // already filled `err`, so the branches below simply return 2. The bounds also make their
        // narrowing casts fit, as with the fps limit of 1000 going into an int.
        auto need_number = [&](unsigned long long lo, unsigned long long hi) {
            if (!to_bounded(v, lo, hi, n)) {
                err = a + " expects a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                      ", got '" + shown(v) + "'";
                return false;
            }
            return true;
        };
        // Help ends the parse at once with -1, which main turns into exit code 0. Options after it
        // are not looked at, while a bad one before it has already failed with 2.
        if (a == "--help") return -1;
        if (a == "--headless") o.headless = true;
        else if (a == "--script") o.script = v;
        else if (a == "--data-dir") o.data_dir = v;
        else if (a == "--seed") { if (!need_number(0, ~0ull)) return 2; o.seed = n; }
        else if (a == "--fps") { if (!need_number(1, kMaxFps)) return 2; o.fps = static_cast<int>(n); }
        else if (a == "--frames") { if (!need_number(1, kMaxFrames)) return 2; o.frames = static_cast<long>(n); }
        else if (a == "--log") o.log_file = v;
        else if (a == "--platform") {
            if (v != "android" && v != "ios" && v != "linux") {
                err = "--platform expects android, ios or linux, got '" + shown(v) + "'";
                return 2;
            }
            o.platform = v;
            // Choosing a phone platform turns GLES on by itself, so --gles need not be given with
            // it.
            if (v != "linux") o.gles = true;
        }
        else if (a == "--gles") o.gles = true;
        else if (a == "--safe-area") {
            float in[4];
            char tail = 0;
            // The extra %c catches trailing text: "10,0,10,0" converts 4 items, "10,0,10,0px"
            // converts 5 and is refused. The count is tested first, so an inset that was not
            // filled is not read. The range test is a negated "is inside", which also refuses NaN,
            // since each comparison with NaN is false.
            if (std::sscanf(v.c_str(), "%f,%f,%f,%f%c", &in[0], &in[1], &in[2], &in[3], &tail) != 4 ||
                !(in[0] >= 0 && in[1] >= 0 && in[2] >= 0 && in[3] >= 0 && in[0] < 10000 && in[1] < 10000 &&
                  in[2] < 10000 && in[3] < 10000)) {
                err = "--safe-area expects four insets L,T,R,B in pixels (0 or more), got '" + shown(v) + "'";
                return 2;
            }
            for (int k = 0; k < 4; ++k) o.safe_area[k] = in[k];
        }
        else if (a == "--dpi") { if (!need_number(1, 2000)) return 2; o.dpi = static_cast<float>(n); }
        else if (a == "--publisher-url") o.publisher_url = v;
        else if (a == "--store-auto") {
            if (v != "buy" && v != "cancel" && v != "fail") {
                err = "--store-auto expects buy, cancel or fail, got '" + shown(v) + "'";
                return 2;
            }
            o.store_auto = v;
        }
        else if (a == "--screenshot") o.screenshot = v;
        else if (a == "--scene") o.scene = v;
        else if (a == "--export-profile" || a == "--import-profile") {
            // An empty name is refused because an empty string in these two fields means that the
            // option was not given; main and profile_command choose their path by that.
            if (v.empty()) {
                err = a + " needs a file name";
                return 2;
            }
            (a == "--export-profile" ? o.export_profile : o.import_profile) = v;
            // Runs after each of the two options, so the clash is found when the second one
            // arrives, in either order.
            if (!o.export_profile.empty() && !o.import_profile.empty()) {
                err = "--export-profile and --import-profile cannot be given together";
                return 2;
            }
        }
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--missions") o.missions = v;
        else if (a == "--bench") o.bench = true;
        else if (a == "--idle") o.idle = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--difficulty") {
            if (v == "easy") o.difficulty = 0;
            else if (v == "normal") o.difficulty = 1;
            else if (v == "hard") o.difficulty = 2;
            else {
                err = "--difficulty expects easy, normal or hard, got '" + v + "'";
                return 2;
            }
        }
        else if (a == "--balance-report") o.balance_report = v;
        else if (a == "--seeds") { if (!need_number(1, 10000)) return 2; o.seeds = static_cast<int>(n); }
        else if (a == "--jobs") { if (!need_number(1, 256)) return 2; o.jobs = static_cast<int>(n); }
        else if (a == "--bench-wave") { if (!need_number(1, kMaxBenchWave)) return 2; o.bench_wave = static_cast<int>(n); }
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--fast") o.fast = true;
        else if (a == "--verbose") o.verbose = true;
        else if (a == "--replay") o.replay = v;
        else if (a == "--size") {
            const std::size_t x = v.find('x');
            unsigned long long w = 0, h = 0;
            // The missing x is tested before the substr calls. "1280x720" splits into 1280 and
            // 720; in "1280x720x2" the second part is "720x2", which fails the digit test.
            if (x == std::string::npos || !to_bounded(v.substr(0, x), 320, kMaxSide, w) ||
                !to_bounded(v.substr(x + 1), 240, kMaxSide, h)) {
                err = "--size expects WxH from 320x240 to " + std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide) +
                      ", got '" + shown(v) + "'";
                return 2;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (o.bench && o.bench_wave > 0) {
        err = "--bench-wave prints its own timings; drop --bench";
        return 2;
    }
    return 0;
}

// --export-profile / --import-profile: the profile of the data folder, without a game.
int profile_command(const app::AppOptions& o) {
    namespace backup = game::backup;
    // Opens the data folder, locks it, then opens its preferences, each step needing the one
    // before. Returns 0 when the backup or restore was made and 1 otherwise, which includes the
    // user answering no.
    std::string err;
    auto folder = engine::DataFolder::resolve(o.data_dir, &err);
    if (!folder) {
        std::fprintf(stderr, "overrun: %s\n", escaped(err).c_str());
        return 1;
    }
    // The lock is held in a local until the function returns, so it covers the question to the
    // user as well as the restore, and is released after the store has been closed.
    auto lock = engine::FolderLock::acquire(folder->path(), &err);
    if (!lock) {
        std::fprintf(stderr, "overrun: %s\n", escaped(err).c_str());
        return 1;
    }
    engine::DataFiles::install(*folder);
    auto prefs = engine::PreferenceStore::open(folder->path() / "prefs.sqlite", &err);
    if (!prefs) {
        std::fprintf(stderr, "overrun: %s\n", escaped(err).c_str());
        return 1;
    }
    engine::Prefs::install(prefs.get());
    // Declared after `prefs`, so it is destroyed before it: the global pointer is cleared on every
    // return path below while the store still exists.
    struct Uninstall {
        ~Uninstall() { engine::Prefs::install(nullptr); }
    } uninstall;
    if (!o.export_profile.empty()) {
        if (!backup::write_backup(o.export_profile, &err)) {
            std::fprintf(stderr, "overrun: the profile was not backed up: %s\n", escaped(err).c_str());
            return 1;
        }
        std::printf("profile backed up to %s\n", shown(o.export_profile).c_str());
        return 0;
    }
    backup::Decoded d = backup::read_backup(o.import_profile);
    // The backup is decoded and judged before the user is asked, so a bad file ends here with the
    // profile untouched.
    if (!d.ok()) {
        std::fprintf(stderr, "overrun: backup refused: %s Nothing was changed.\n", escaped(d.error).c_str());
        return 1;
    }
    std::string change = backup::describe_replacement(backup::summarize(prefs->entries()), backup::summarize(d.entries));
    // The description may span lines; joined into one it fits the single indented line of the
    // prompt.
    for (char& c : change)
        if (c == '\n') c = ' ';
    std::printf("Restoring %s replaces the profile in %s:\n  %s\nReplace it? [y/N] ", shown(o.import_profile).c_str(),
                shown(folder->path().string()).c_str(), change.c_str());
    // The prompt ends without a newline, so a line-buffered stdout would hold it back while fgets
    // waits.
    std::fflush(stdout);
    char answer[16] = {};
    // Just the first character counts: "y" and "Yes" agree, while an empty line, a leading space
    // or the end of input means no. A script without input therefore leaves the profile alone.
    if (!std::fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y')) {
        std::printf("\nNothing was changed.\n");
        return 1;
    }
    // The second argument is the path where the replaced profile is kept, the same one printed
    // after success.
    if (!backup::restore(d, backup::replaced_path(), &err)) {
        std::fprintf(stderr, "overrun: %s Nothing was changed.\n", escaped(err).c_str());
        return 1;
    }
    std::printf("Profile restored; the one it replaced is kept in %s\n", shown(backup::replaced_path().string()).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit (ulimit -f) a write fails with EFBIG and is handled where it
    // happens (the profile says progress cannot be saved); the default would kill us.
    std::signal(SIGXFSZ, SIG_IGN);
    app::AppOptions opt;
    std::string err;
    int rc = parse(argc, argv, opt, err);
    // parse gives -1 for help, 0 to go on, and anything else as the exit code with its reason in
    // `err`.
    if (rc == -1) {
        print_help();
        return 0;
    }
    if (rc != 0) {
        std::fprintf(stderr, "overrun: %s\n", escaped(err).c_str());
        return rc;
    }
    // Set up ahead of the branches below, so each kind of run logs to the file, and a file that
    // cannot be written stops the program before any work.
    if (!opt.log_file.empty()) {
        std::string why;
        if (!engine::log::set_file(opt.log_file, &why)) {
            std::fprintf(stderr, "overrun: cannot write the log file '%s': %s\n", shown(opt.log_file).c_str(), why.c_str());
            return 1;
        }
    }

    // These two modes return before a world or session exists in this process. The balance report
    // is tested first and wins if a profile option is given too.
    if (!opt.balance_report.empty()) return app::run_balance_report(opt, argv[0]);
    if (!opt.export_profile.empty() || !opt.import_profile.empty()) return profile_command(opt);

    engine::World world;
    // Seeded before the session opens, so that any number drawn while opening follows from the
    // seed as well.
    world.random().seed_with(opt.seed);
    // Declared after the world, so it is destroyed first and can still use the world while
    // closing.
    app::Session session;
    if (!session.open(opt, world, err)) {
        std::fprintf(stderr, "overrun: %s\n", escaped(err).c_str());
        return 1;
    }
    return session.run(opt, world);
}
