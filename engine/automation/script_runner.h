#pragma once
// The automation runner: a small line-based language that drives a running world.
// One command per line; '#' starts a comment; arguments are separated by spaces, and a
// double-quoted argument may hold spaces ("Head Shot"). Commands run in order; a waiting
// command holds the script until its condition is met, checked once per frame after the
// frame ran. A failed command stops the run with "script:LINE: message".
//
// Modules add their own commands with add_command(); see docs/automation.md for the list.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

struct ScriptLine {
    int number = 0;                 // 1-based line in the file
    std::string command;            // first word
    std::vector<std::string> args;  // the rest, quotes removed
    std::string text;               // the whole line as written
};

struct StepResult {
    enum class Kind { Next, Wait, Fail, Quit };
    Kind kind = Kind::Next;
    std::function<bool()> until;  // Wait: resume when true (checked after each frame)
    std::string message;          // Fail

    static StepResult next() { return {}; }
    static StepResult fail(std::string m) { return {Kind::Fail, {}, std::move(m)}; }
    static StepResult wait_until(std::function<bool()> f) { return {Kind::Wait, std::move(f), {}}; }
    static StepResult quit() { return {Kind::Quit, {}, {}}; }
};

class ScriptRunner {
public:
    using Run = std::function<StepResult(const ScriptLine&)>;
    struct Command {
        std::string name;
        std::string usage;  // "wait_frames N", shown in errors and in --help-script
        int min_args;
        int max_args;  // -1: any
        Run run;
    };

    /// Registers the built-in commands (waits, log and object checks, quit).
    explicit ScriptRunner(World& world);

    void add_command(std::string name, std::string usage, int min_args, int max_args, Run run);
    /// For commands of other modules: waits until `done`, failing with `failure` after the
    /// line's optional MAX_FRAMES argument (args[max_frames_arg], default 600 frames).
    StepResult wait_or_fail(const ScriptLine& l, std::function<bool()> done, std::string failure,
                            std::size_t max_frames_arg = 1);
    const std::vector<Command>& commands() const { return commands_; }

    /// Parses a script; false with "FILE:LINE: what was expected" in `error`.
    bool load_file(const std::string& path, std::string* error);
    bool load_text(const std::string& text, const std::string& source_name, std::string* error);
    const std::vector<ScriptLine>& lines() const { return lines_; }
    const std::string& source() const { return source_; }

    /// Runs commands until one waits, fails or quits. Call once before the first frame
    /// and once after every frame.
    void after_frame();
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }  // "FILE:LINE: message"
    /// The frame cap: frames one script may run before it is failed as stuck (default
    /// 1,000,000, about 4.6 hours at 60 fps).
    int frame_limit = 1000000;

    /// The log lines since the runner was made: the recent ones, and every line holding a
    /// text that a log command of the loaded script names (memory stays flat in any run).
    const log::Watch& log_watch() const { return seen_; }
    /// Makes `command`'s first argument a log text to index when a script is loaded
    /// (wait_log and expect_log are).
    void watch_log_texts_of(std::string command) { log_text_commands_.push_back(std::move(command)); }

    /// Splits one line into words, honouring double quotes. For tests.
    static std::vector<std::string> split(const std::string& line, bool* ok);

    /// A wait for commands: holds until `done`, fails with `failure` after `max_frames`
    /// frames; `done` may set its error (an ambiguous object name) to fail the wait at once.
    StepResult wait_for(long max_frames, std::function<bool(std::string*)> done, std::string failure);

private:
    const Command* find(const std::string& name) const;
    /// The same with the line's optional MAX_FRAMES (args[max_frames_arg], default 600).
    StepResult wait_for(const ScriptLine& l, std::function<bool(std::string*)> done, std::string failure,
                        std::size_t max_frames_arg = 1);

    World& world_;
    log::Watch seen_;  // recent lines, and counts of the script's log texts
    std::vector<std::string> log_text_commands_{"wait_log", "expect_log"};
    std::vector<Command> commands_;
    std::vector<ScriptLine> lines_;
    std::string source_;
    std::size_t pc_ = 0;
    std::function<bool()> waiting_;
    bool finished_ = false;
    bool failed_ = false;
    std::string failure_;
    int frames_ = 0;
};

}  // namespace engine
