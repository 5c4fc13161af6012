/*
 * Sets up one run of the game, plays it and tears it down. open() must succeed before run(): it
 * takes the folder lock, then installs the log, profile and store, registers the scenes and loads
 * the first one unless the mode brings its own. run() hangs the per-frame work (press modes,
 * palette, recorder, live view, pacing) on the world's step hook, and dispatch() picks the loop.
 * The windowed and headless loops both call after_frame(), which counts frames and drives the
 * script.
 */
#include "app/session.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>

#include "app/autoplay.h"
#include "app/commands.h"
#include "app/demo_scene.h"
#include "app/hud_palette.h"
#include "app/replay.h"
#include "app/terminal_view.h"
#include "app/save_notice.h"
#include "app/lifecycle.h"
#include "app/windowed.h"
#include "content/scenes.h"
#include "game/common/profile_keys.h"
#include "game/zombies/bench_wave.h"
#include "engine/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/system.h"
#include "engine/ui/screen_area.h"
#include "game/common/shop_grants.h"
#include "sdk/store/test_store.h"
#include "server/PublisherConfig.h"

namespace app {

namespace {
// Taken before the executable's other static constructors, once the loader is done: its
// work (mapping and linking the libraries) is the main thread's CPU time until then.
struct ProcessStart {
    std::chrono::steady_clock::time_point at;
    double loader_ms = 0.0;
};
// Has to stay constant-initialised: a dynamic initialiser would run after note_process_start() and
// wipe its reading.
ProcessStart g_process_start;
__attribute__((constructor(101))) void note_process_start() {
    g_process_start.at = std::chrono::steady_clock::now();
    timespec cpu{};
    // The thread's CPU time so far, in milliseconds: 0 s and 12,000,000 ns give 12.0. If the clock
    // cannot be read, loader_ms stays 0 and only the time since the constructor counts.
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
        g_process_start.loader_ms = static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) * 1e-6;
}

double ms_since_process_start() {
    return g_process_start.loader_ms +
           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_process_start.at).count();
}
}  // namespace

// The global store and profile pointers are cleared first, because prefs_ is freed right after
// this body. Members then go in reverse order of declaration: script, profile, folder lock, log.
// So the profile closes while the folder is still locked, and this order in the header matters.
Session::~Session() {
    sdk::store::install(nullptr);
    engine::Prefs::install(nullptr);
}

bool Session::open(const AppOptions& opt, engine::World& world, std::string& err) {
    std::string folder_err;
    auto folder = engine::DataFolder::resolve(opt.data_dir, &folder_err);
    if (!folder) {
        err = folder_err;
        return false;
    }
    // Taken before the logs are moved along and the profile is opened, so a run that does not get
    // the lock leaves those files as they were.
    lock_ = engine::FolderLock::acquire(folder->path(), &err);
    if (!lock_) return false;
    engine::DataFiles::install(*folder);
    data_path_ = folder->path();
    // The debug log goes to the data folder; the terminal gets it only when asked.
    std::string log_err;
    // A missing log does not stop the run: the message goes to stderr and open() carries on.
    if (!run_log_.open(data_path_ / "logs", log_err)) std::fprintf(stderr, "overrun: %s\n", log_err.c_str());
    engine::log::set_terminal(opt.verbose);
    engine::Application::set_platform(opt.platform);
    PublisherConfig::load();
    if (!opt.publisher_url.empty()) PublisherConfig::set_base_url(opt.publisher_url);
    prefs_ = engine::PreferenceStore::open(folder->path() / "prefs.sqlite", &err);
    if (!prefs_) return false;
    engine::Prefs::install(prefs_.get());
    add_save_notice(world);

    // The test store stands in for the phone's: its account sits beside the profile.
    using sdk::store::AutoAnswer;
    // Any other value, the empty one included, means no automatic answer.
    const AutoAnswer answer = opt.store_auto == "buy"      ? AutoAnswer::Buy
                              : opt.store_auto == "cancel" ? AutoAnswer::Cancel
                              : opt.store_auto == "fail"   ? AutoAnswer::Fail
                                                           : AutoAnswer::None;
    sdk::store::install(std::make_unique<sdk::store::TestStore>(folder->path() / "test_store.json", answer));

    install_lifecycle(world);
    engine::set_screen_area({opt.safe_area[0], opt.safe_area[1], opt.safe_area[2], opt.safe_area[3], opt.dpi});
    register_demo_scene(world);
    content::register_scenes(world);
    // Returns before the script part, so script_ stays null in these modes and opt.script is not
    // read.
    if (opt.bench_wave > 0 || opt.autoplay || !opt.replay.empty()) {
        game::resume_store_purchases();
        return true;  // they load their own scenes
    }

    if (!opt.script.empty()) {
        script_ = std::make_unique<engine::ScriptRunner>(world);
        register_input_ui_commands(*script_);
        register_prefs_commands(*script_);
        register_play_commands(*script_);
        register_mission_commands(*script_);
        register_view_commands(*script_);
        register_combat_commands(*script_);
        register_net_commands(*script_);
        register_lifecycle_commands(*script_);
        register_window_commands(*script_);
        if (!script_->load_file(opt.script, &err)) return false;
        // Without a window the script is checked here, before a scene loads. err takes the answer
        // either way, and an empty one means the script may run.
        if (opt.headless || !display_available()) {
            err = refuse_window_commands(*script_);
            if (!err.empty()) return false;
        }
    }
    // Purchases left ungranted by the last run, before any scene (and where a script sees it).
    game::resume_store_purchases();
    std::string scene = first_scene(opt, world);
    if (!world.scenes().has_scene(scene)) {
        err = "no scene named '" + scene + "'";
        return false;
    }
    world.scenes().load_scene_now(scene);
    return true;
}

// A scene asked for by name wins and is returned unchecked; open() does the check and words the
// error. Otherwise the first registered of the two names is taken, and the demo scene when neither
// is there.
std::string Session::first_scene(const AppOptions& opt, engine::World& world) const {
    if (!opt.scene.empty()) return opt.scene;
    for (const char* name : {"Splash", "Street_RunIn"})
        if (world.scenes().has_scene(name)) return name;
    return kDemoScene;
}

// Call once after each world step: frames_ is what the headless loop holds against opt.frames, and
// the first call fixes the startup time. The loops run the script's own after_frame() directly
// before the first frame, so that call counts no frame.
void Session::after_frame(engine::World& world) {
    if (++frames_ == 1) startup_ms_ = ms_since_process_start();
    if (script_) {
        script_->after_frame();
        if (script_->finished()) world.request_quit();
    }
}

namespace {
// A stored 1 selects the tap-driven mode, which differs between the two controls; every other
// value means Hold.
void apply_press_modes(engine::World& world) {
    auto& tc = world.system<engine::InputSystem>().touch_controls();
    namespace profile = game::profile;
    tc.set_press_mode("Aim", profile::get_int(profile::kAimMode, 0) == 1 ? engine::PressMode::Toggle
                                                                          : engine::PressMode::Hold);
    tc.set_press_mode("Crouch", profile::get_int(profile::kCrouchMode, 0) == 1 ? engine::PressMode::HoldByTaps
                                                                               : engine::PressMode::Hold);
}
}  // namespace

// Returns the exit code of the chosen loop. The view, recorder and pace are locals that the step
// hook holds by reference, so the hook must not outlive this call.
int Session::run(const AppOptions& opt, engine::World& world) {
    if (opt.bench_wave > 0) return game::run_bench_wave(opt.bench_wave);
    const bool windowed = !opt.autoplay && !opt.headless && display_available();
    // A headless run on a terminal shows the live view, at real time unless --fast.
    std::unique_ptr<TerminalView> view;
    // A bench run gets no view: drawing would add to its times, and its JSON line goes to stdout.
    if (!windowed && !opt.bench && TerminalView::stdout_is_terminal())
        view = std::make_unique<TerminalView>(world, stdout,
                                              "seed " + std::to_string(opt.seed) + (opt.fast ? ", full speed" : ", real time"));
    std::unique_ptr<ReplayRecorder> recorder;
    if (opt.replay.empty() && !opt.bench)
        recorder = std::make_unique<ReplayRecorder>(world, data_path_ / "replays", opt.seed, opt.platform);
    RealTimePace pace;
    // A script keeps its own pace (the runner's `pace` command).
    const bool paced = view && !opt.fast && opt.script.empty();
    paced_ = paced;
    world.on_step_begin = [&](double dt) {
        // Hold or toggle for aim and crouch follow the settings; read on a fixed beat of
        // frames, so a replay takes them at the frames its recording did.
        if (world.clock().frame_count() % 30 == 0) apply_press_modes(world);
        world.system<HudPalette>().tick();
        if (recorder) recorder->step_begin(dt);
        if (view) view->tick();
        if (paced) pace.wait(dt);
    };
    // Result lines pass through the view, which lifts them above the map; written straight to
    // stdout they would land in the drawing.
    if (view) result_out_ = view->lines();
    const int rc = dispatch(opt, world);
    if (recorder) recorder->finish();
    // tick() skips redraws that come too soon, so the last frames may not be on screen yet.
    if (view) view->draw();
    // Both are reset before the locals go: the hook refers to them, and the view's stream closes
    // with the view.
    world.on_step_begin = nullptr;
    result_out_ = stdout;
    return rc;
}

// The order of the tests is the precedence: replay, then autoplay, then the window, then headless.
int Session::dispatch(const AppOptions& opt, engine::World& world) {
    if (!opt.replay.empty()) return run_replay(opt, world, result_out_);
    // Room for 65536 steps, about 18 minutes at 60 a second, so the list does not have to grow in
    // the middle of a shorter run.
    if (opt.bench) step_us_.reserve(1 << 16);
    if (opt.autoplay) {
        AutoplaySettings settings;
        settings.out = result_out_;
        // At real time a mission takes as long as its play: the wall-clock guard follows.
        if (paced_) settings.mission_wall_limit = settings.mission_time_limit + 300.0;
        return run_autoplay(opt, world, settings);
    }
    if (!opt.headless && display_available()) {
        if (script_) script_->after_frame();  // commands before the first frame
        const auto wall_start = std::chrono::steady_clock::now();
        int rc = run_windowed(opt, world, [this, &world] { after_frame(world); }, opt.bench ? &step_us_ : nullptr);
        if (opt.bench) print_bench(world, std::chrono::steady_clock::now() - wall_start);
        // A failed script decides the exit code, whatever the window loop returned.
        return script_ && script_->failed() ? report_script_failure() : rc;
    }
    if (!opt.screenshot.empty()) {
        std::fprintf(stderr, "overrun: --screenshot needs a window (no display here)\n");
        return 1;
    }
    if (!opt.headless) engine::log::info("no display: running headless");

    return run_headless(opt, world);
}

int Session::report_script_failure() const {
    std::fprintf(stderr, "overrun: %s\n", script_->failure().c_str());
    return 1;
}

// Steps the world by the same dt each time, however long a step really took: at 60 fps each is
// 1/60 s. Ends on a quit request, a finished script or the frame limit; opt.frames of 0 means no
// limit. A script that finishes in the call before the loop ends the run with no step made.
int Session::run_headless(const AppOptions& opt, engine::World& world) {
    using clock = std::chrono::steady_clock;
    const double dt = 1.0 / opt.fps;
    const auto wall_start = clock::now();
    if (script_) script_->after_frame();  // commands before the first frame
    while (!world.quit_requested() && !(script_ && script_->finished())) {
        if (opt.frames > 0 && frames_ >= opt.frames) break;
        const auto t0 = clock::now();
        world.step(dt);
        // Covers the world step alone; the script's work in after_frame() falls outside it.
        if (opt.bench) step_us_.push_back(std::chrono::duration<double, std::micro>(clock::now() - t0).count());
        after_frame(world);
    }
    if (opt.bench) print_bench(world, clock::now() - wall_start);
    return script_ && script_->failed() ? report_script_failure() : 0;
}

void Session::print_bench(engine::World& world, std::chrono::steady_clock::duration wall) {
    // Nearest-rank percentile: of 200 samples, 0.99 gives 197.01 + 0.5, cut to index 197.
    // nth_element reorders step_us_, so the samples are no longer in frame order afterwards; the
    // second pick does not mind. No samples gives 0.
    auto pick = [this](double q) {
        if (step_us_.empty()) return 0.0;
        const auto k = static_cast<std::size_t>(q * static_cast<double>(step_us_.size() - 1) + 0.5);
        std::nth_element(step_us_.begin(), step_us_.begin() + static_cast<long>(k), step_us_.end());
        return step_us_[k];
    };
    const double p50 = pick(0.5), p99 = pick(0.99);
    const double wall_s = std::chrono::duration<double>(wall).count();
    std::printf("{\"frames\": %zu, \"frame_us_p50\": %.1f, \"frame_us_p99\": %.1f, \"game_s\": %.1f, \"wall_s\": %.2f",
                step_us_.size(), p50, p99, world.clock().time(), wall_s);
    // Negative means never measured, and the key is then left out of the line.
    if (startup_ms_ >= 0.0) std::printf(", \"startup_ms\": %.1f", startup_ms_);
    if (const double ms = content::street_level_load_ms(); ms >= 0.0) std::printf(", \"street_load_ms\": %.1f", ms);
    std::printf("}\n");
    std::fflush(stdout);
}

}  // namespace app
