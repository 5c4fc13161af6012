// overrun: the game's executable. Parses the command line, opens the profile, registers
// the scenes and runs frames — in a window, or headless with a fixed step.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/balance_report.h"
#include "app/session.h"
#include "engine/automation/script_runner.h"
#include "engine/engine.h"

namespace {

struct OptionInfo {
    const char* name;
    const char* value;  // nullptr: a flag
    const char* help;
};

const OptionInfo kOptions[] = {
    {"--help", nullptr, "show this help and exit"},
    {"--headless", nullptr, "run without a window (null renderer and sound)"},
    {"--script", "FILE", "run an automation script (see docs/automation.md)"},
    {"--data-dir", "DIR", "where the profile and caches live (default $XDG_DATA_HOME/overrun)"},
    {"--seed", "N", "seed of the random generator (default 1)"},
    {"--fps", "N", "frames per second: the headless step is 1/N s, the window's frame cap (default 60)"},
    {"--frames", "N", "stop after N frames"},
    {"--log", "FILE", "also append the debug log to FILE"},
    {"--platform", "NAME", "android, ios or linux (default linux): a desktop run standing in for a phone"},
    {"--publisher-url", "URL", "base address of the publisher's server"},
    {"--screenshot", "FILE", "write the last frame of the run to FILE (PNG), then exit"},
    {"--scene", "NAME", "start in this scene"},
    {"--autoplay", nullptr, "a bot plays (headless)"},
    {"--missions", "A-B", "missions the bot plays"},
    {"--idle", nullptr, "with --autoplay: the bot stands still (does only what a lesson asks)"},
    {"--difficulty", "LEVEL", "easy, normal or hard: stored in the profile before the bot plays"},
    {"--balance-report", "DIR", "play the campaign on --seeds seeds (one process per core), write the report to DIR"},
    {"--seeds", "N", "seeds of the balance report (default 20)"},
    {"--bench", nullptr, "print frame timings as JSON at the end of the run"},
    {"--bench-wave", "N", "run the fixed zombie-wave workload with N zombies and print its timings"},
    {"--fullscreen", nullptr, "start in fullscreen"},
    {"--size", "WxH", "window size (default 1280x720)"},
};

void print_help() {
    std::printf("Overrun: a first-person zombie shooter.\n\nusage: overrun [options]\n\n");
    for (auto& o : kOptions) {
        std::string left = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
        std::printf("  %-22s %s\n", left.c_str(), o.help);
    }
}

bool to_long(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0';
}

// Returns 0 on success, else the exit code; `err` says why.
int parse(int argc, char** argv, app::AppOptions& o, std::string& err) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const OptionInfo* option = nullptr;
        for (auto& s : kOptions)
            if (a == s.name) option = &s;
        if (!option) {
            err = "unknown option '" + a + "' (try --help)";
            return 2;
        }
        std::string v;
        if (option->value) {
            if (i + 1 >= argc) {
                err = a + " needs a value: " + option->value;
                return 2;
            }
            v = argv[++i];
        }
        long n = 0;
        auto need_number = [&](long lo) {
            if (!to_long(v, n) || n < lo) {
                err = a + " expects a number" + (lo > 0 ? " of at least " + std::to_string(lo) : "") + ", got '" + v + "'";
                return false;
            }
            return true;
        };
        if (a == "--help") return -1;
        if (a == "--headless") o.headless = true;
        else if (a == "--script") o.script = v;
        else if (a == "--data-dir") o.data_dir = v;
        else if (a == "--seed") { if (!need_number(0)) return 2; o.seed = static_cast<std::uint64_t>(n); }
        else if (a == "--fps") { if (!need_number(1)) return 2; o.fps = static_cast<int>(n); }
        else if (a == "--frames") { if (!need_number(1)) return 2; o.frames = n; }
        else if (a == "--log") o.log_file = v;
        else if (a == "--platform") {
            if (v != "android" && v != "ios" && v != "linux") {
                err = "--platform expects android, ios or linux, got '" + v + "'";
                return 2;
            }
            o.platform = v;
        }
        else if (a == "--publisher-url") o.publisher_url = v;
        else if (a == "--screenshot") o.screenshot = v;
        else if (a == "--scene") o.scene = v;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--missions") o.missions = v;
        else if (a == "--bench") o.bench = true;
        else if (a == "--idle") o.idle = true;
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
        else if (a == "--seeds") { if (!need_number(1)) return 2; o.seeds = static_cast<int>(n); }
        else if (a == "--bench-wave") { if (!need_number(1)) return 2; o.bench_wave = static_cast<int>(n); }
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--size") {
            int w = 0, h = 0;
            char x = 0;
            if (std::sscanf(v.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 320 || h < 240) {
                err = "--size expects WxH of at least 320x240, got '" + v + "'";
                return 2;
            }
            o.width = w;
            o.height = h;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    app::AppOptions opt;
    std::string err;
    int rc = parse(argc, argv, opt, err);
    if (rc == -1) {
        print_help();
        return 0;
    }
    if (rc != 0) {
        std::fprintf(stderr, "overrun: %s\n", err.c_str());
        return rc;
    }
    if (!opt.log_file.empty() && !engine::log::set_file(opt.log_file)) {
        std::fprintf(stderr, "overrun: cannot write the log file '%s'\n", opt.log_file.c_str());
        return 1;
    }

    if (!opt.balance_report.empty()) return app::run_balance_report(opt, argv[0]);

    engine::World world;
    world.random().seed_with(opt.seed);
    app::Session session;
    if (!session.open(opt, world, err)) {
        std::fprintf(stderr, "overrun: %s\n", err.c_str());
        return 1;
    }
    return session.run(opt, world);
}
