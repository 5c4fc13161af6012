#include "app/session.h"

#include <cstdio>
#include <filesystem>

#include "app/commands.h"
#include "app/demo_scene.h"
#include "engine/engine.h"
#include "engine/platform/data_folder.h"

namespace app {

Session::~Session() { engine::Prefs::install(nullptr); }

bool Session::open(const AppOptions& opt, engine::World& world, std::string& err) {
    std::string folder_err;
    auto folder = engine::DataFolder::resolve(opt.data_dir, &folder_err);
    if (!folder) {
        err = folder_err;
        return false;
    }
    engine::DataFiles::install(*folder);
    prefs_ = engine::PreferenceStore::open(folder->path() / "prefs.sqlite", &err);
    if (!prefs_) return false;
    engine::Prefs::install(prefs_.get());

    register_demo_scene(world);

    if (!opt.script.empty()) {
        script_ = std::make_unique<engine::ScriptRunner>(world);
        register_input_ui_commands(*script_);
        register_prefs_commands(*script_);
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
    return run_headless(opt, world);
}

int Session::run_headless(const AppOptions& opt, engine::World& world) {
    const double dt = 1.0 / opt.fps;
    if (script_) script_->after_frame();  // commands before the first frame
    while (!world.quit_requested() && !(script_ && script_->finished())) {
        if (opt.frames > 0 && frames_ >= opt.frames) break;
        world.step(dt);
        after_frame(world);
    }
    if (script_ && script_->failed()) {
        std::fprintf(stderr, "overrun: %s\n", script_->failure().c_str());
        return 1;
    }
    return 0;
}

}  // namespace app
