#pragma once
// One run of the game: the data folder and profile, the scenes, the optional script,
// and the frame loop (headless fixed step, or the window).

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/run_log.h"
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
    /// --bench: one line of JSON with the frame-step times of the run.
    void print_bench(engine::World& world, std::chrono::steady_clock::duration wall);

    int dispatch(const AppOptions& opt, engine::World& world);

    std::filesystem::path data_path_;
    RunLog run_log_;
    std::unique_ptr<engine::FolderLock> lock_;
    std::unique_ptr<engine::PreferenceStore> prefs_;
    std::unique_ptr<engine::ScriptRunner> script_;
    long frames_ = 0;
    bool paced_ = false;
    std::FILE* result_out_ = stdout;  // where result lines go (above the live view)
    std::vector<double> step_us_;  // --bench: microseconds of each world step
    double startup_ms_ = -1.0;     // --bench: from the process's start to the end of its first frame
};

}  // namespace app
