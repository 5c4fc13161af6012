#pragma once
// One run of the game: the data folder and profile, the scenes, the optional script,
// and the frame loop (headless fixed step, or the window).

#include <memory>
#include <string>

#include "app/app_options.h"
#include "engine/automation/script_runner.h"
#include "engine/core/world.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/prefs.h"

namespace app {

class Session {
public:
    /// False with a message in `err` when the data folder or the script is unusable.
    bool open(const AppOptions& opt, engine::World& world, std::string& err);
    /// Runs until quit; returns the process exit code.
    int run(const AppOptions& opt, engine::World& world);
    ~Session();

private:
    int run_headless(const AppOptions& opt, engine::World& world);
    void after_frame(engine::World& world);
    int report_script_failure() const;
    std::string first_scene(const AppOptions& opt, engine::World& world) const;

    std::unique_ptr<engine::FolderLock> lock_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::ScriptRunner> script_;
    long frames_ = 0;
};

}  // namespace app
