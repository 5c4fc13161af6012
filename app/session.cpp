#include "app/session.h"

#include <cstdio>
#include <filesystem>

#include "app/autoplay.h"
#include "app/commands.h"
#include "app/demo_scene.h"
#include "app/save_notice.h"
#include "app/lifecycle.h"
#include "app/windowed.h"
#include "content/scenes.h"
#include "game/zombies/bench_wave.h"
#include "engine/engine.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/system.h"
#include "engine/ui/screen_area.h"
#include "server/PublisherConfig.h"

namespace app {

Session::~Session() { engine::Prefs::install(nullptr); }

bool Session::open(const AppOptions& opt, engine::World& world, std::string& err) {
    std::string folder_err;
    auto folder = engine::DataFolder::resolve(opt.data_dir, &folder_err);
    if (!folder) {
        err = folder_err;
        return false;
    }
    lock_ = engine::FolderLock::acquire(folder->path(), &err);
    if (!lock_) return false;
    engine::DataFiles::install(*folder);
    engine::Application::set_platform(opt.platform);
    PublisherConfig::load();
    if (!opt.publisher_url.empty()) PublisherConfig::set_base_url(opt.publisher_url);
    prefs_ = engine::PreferenceStore::open(folder->path() / "prefs.sqlite", &err);
    if (!prefs_) return false;
    engine::Prefs::install(prefs_.get());
    add_save_notice(world);

    install_lifecycle(world);
    engine::set_screen_area({opt.safe_area[0], opt.safe_area[1], opt.safe_area[2], opt.safe_area[3], opt.dpi});
    register_demo_scene(world);
    content::register_scenes(world);
    if (opt.bench_wave > 0 || opt.autoplay) return true;  // they load their own scenes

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
        if (!script_->load_file(opt.script, &err)) return false;
    }
    std::string scene = first_scene(opt, world);
    if (!world.scenes().has_scene(scene)) {
        err = "no scene named '" + scene + "'";
        return false;
    }
    world.scenes().load_scene_now(scene);
    return true;
}

std::string Session::first_scene(const AppOptions& opt, engine::World& world) const {
    if (!opt.scene.empty()) return opt.scene;
    for (const char* name : {"Splash", "Street_RunIn"})
        if (world.scenes().has_scene(name)) return name;
    return kDemoScene;
}

void Session::after_frame(engine::World& world) {
    ++frames_;
    if (script_) {
        script_->after_frame();
        if (script_->finished()) world.request_quit();
    }
}

int Session::run(const AppOptions& opt, engine::World& world) {
    if (opt.bench_wave > 0) return game::run_bench_wave(opt.bench_wave);
    if (opt.autoplay) return run_autoplay(opt, world);
    if (!opt.headless && display_available()) {
        if (script_) script_->after_frame();  // commands before the first frame
        int rc = run_windowed(opt, world, [this, &world] { after_frame(world); });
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

int Session::run_headless(const AppOptions& opt, engine::World& world) {
    const double dt = 1.0 / opt.fps;
    if (script_) script_->after_frame();  // commands before the first frame
    while (!world.quit_requested() && !(script_ && script_->finished())) {
        if (opt.frames > 0 && frames_ >= opt.frames) break;
        world.step(dt);
        after_frame(world);
    }
    return script_ && script_->failed() ? report_script_failure() : 0;
}

}  // namespace app
