#pragma once
// The command line, parsed once in main().

#include <cstdint>
#include <string>

namespace app {

struct AppOptions {
    bool headless = false;
    std::string script;         // --script FILE
    std::string data_dir;       // --data-dir DIR (else XDG data folder)
    std::uint64_t seed = 1;     // --seed N
    int fps = 60;               // --fps N: headless step is 1/fps s; windowed frame cap
    long frames = -1;           // --frames N: stop after N frames (-1: no limit)
    std::string log_file;       // --log FILE
    std::string platform = "linux";  // --platform android|ios|linux
    std::string publisher_url;  // --publisher-url URL
    std::string screenshot;     // --screenshot FILE: last frame of the run, then exit
    bool autoplay = false;      // --autoplay
    std::string missions;       // --missions A-B
    bool bench = false;         // --bench
    bool stats = false;         // --stats: more figures on each result line, and the totals
    bool idle = false;          // --idle: the bot does only what the tutorial asks, then stands
    int difficulty = -1;        // --difficulty easy|normal|hard (-1: the profile's)
    std::string balance_report; // --balance-report DIR
    int seeds = 20;             // --seeds N
    int jobs = 0;               // --jobs N: runs of the balance report at once (0: one per core)
    int bench_wave = 0;         // --bench-wave N
    bool fullscreen = false;    // --fullscreen
    int width = 1280;           // --size WxH
    int height = 720;
    std::string scene;          // --scene NAME: the scene to start in
    bool gles = false;          // --gles (and every --platform android|ios run): an OpenGL ES 3.0 context
    float safe_area[4] = {0, 0, 0, 0};  // --safe-area L,T,R,B: insets in window pixels (a notch)
    float dpi = 0.0f;           // --dpi N: the display's density; 0 sizes the UI by the window alone
    bool fast = false;          // --fast: headless runs at full speed on a terminal too
    bool verbose = false;       // --verbose: the debug log also on the terminal
    std::string replay;         // --replay FILE
    std::string store_auto;     // --store-auto buy|cancel|fail: the test store answers its own dialog
    std::string export_profile; // --export-profile FILE: back the profile up to FILE, then exit
    std::string import_profile; // --import-profile FILE: restore the profile from FILE (asks first)
};

}  // namespace app
