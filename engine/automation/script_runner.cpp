/*
 * Turns a script's text into a list of ScriptLines checked against a command table, then steps
 * through that list as frames pass. load_text checks quotes, command names and argument counts up
 * front, so commands from other modules must be registered before a script that uses them is
 * loaded. after_frame calls each line's command and acts on the StepResult it returns. A wait
 * leaves a predicate in waiting_, which later after_frame calls poll before going on. A predicate
 * can only return a bool, so a timed wait reports its failure through failed_ and failure_.
 */
#include "engine/automation/script_runner.h"
#include "engine/automation/script_numbers.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/automation/object_path.h"
#include "engine/core/log.h"

namespace engine {

namespace {

using script::parse_float;
using script::parse_int;

// 1 << 20 is 1,048,576 bytes; a file of exactly that size still loads.
constexpr std::uintmax_t kMaxScriptBytes = 1 << 20;
constexpr std::size_t kMaxLineBytes = 4096;

std::string escaped(const std::string& s) { return log::escaped(s); }

// The one object `name_or_path` names: null when none; `*error` set when several do.
GameObject* find_one(World& w, const std::string& name_or_path, std::string* error) {
    // Null stands for both none and several, so a caller has to look at the error to tell the two
    // apart.
    std::vector<GameObject*> found = objects_named(w, name_or_path);
    if (found.size() > 1) *error = ambiguity(name_or_path, found);
    return found.size() == 1 ? found[0] : nullptr;
}

}  // namespace

// The built-in commands are lambdas that capture this, so they stay tied to this very runner
// object and its world.
ScriptRunner::ScriptRunner(World& world) : world_(world) {
    add_command("wait_frames", "wait_frames N", 1, 1, [this](const ScriptLine& l) {
        long n;
        if (!parse_int(l.args[0], n) || n < 0) return StepResult::fail("expected a frame count, got '" + l.args[0] + "'");
        // The target is fixed when the command runs: at frame 100, "wait_frames 5" holds the
        // script until the count reaches 105.
        auto target = world_.clock().frame_count() + static_cast<std::uint64_t>(n);
        return StepResult::wait_until([this, target] { return world_.clock().frame_count() >= target; });
    });
    add_command("wait_seconds", "wait_seconds S   (game time)", 1, 1, [this](const ScriptLine& l) {
        double s;
        if (!parse_float(l.args[0], s) || s < 0) return StepResult::fail("expected seconds, got '" + l.args[0] + "'");
        double target = world_.clock().time() + s;
        // Summed frame times can land a hair below the target; the 1e-7 margin keeps that rounding
        // from costing an extra frame.
        return StepResult::wait_until([this, target] { return world_.clock().time() + 1e-7 >= target; });
    });
    add_command("wait_real_seconds", "wait_real_seconds S", 1, 1, [this](const ScriptLine& l) {
        double s;
        if (!parse_float(l.args[0], s) || s < 0) return StepResult::fail("expected seconds, got '" + l.args[0] + "'");
        double target = world_.clock().unscaled_time() + s;
        return StepResult::wait_until([this, target] { return world_.clock().unscaled_time() + 1e-7 >= target; });
    });
    add_command("wait_log", "wait_log \"TEXT\" [MAX_FRAMES]   (a line since the script started)", 1, 2,
                [this](const ScriptLine& l) {
                    std::string text = l.args[0];
                    // The text is captured by value because the predicate is polled on later
                    // frames, after this call has returned.
                    return wait_for(l, [this, text](std::string*) { return seen_.contains(text); },
                                    "no log line containing '" + text + "' appeared");
                });
    add_command("wait_active", "wait_active OBJECT [MAX_FRAMES]", 1, 2, [this](const ScriptLine& l) {
        std::string name = l.args[0];
        return wait_for(l, [this, name](std::string* error) {
            GameObject* g = find_one(world_, name, error);
            return g && g->active_in_hierarchy();
        }, "object '" + name + "' did not become active");
    });
    add_command("wait_inactive", "wait_inactive OBJECT [MAX_FRAMES]", 1, 2, [this](const ScriptLine& l) {
        std::string name = l.args[0];
        return wait_for(l, [this, name](std::string* error) {
            GameObject* g = find_one(world_, name, error);
            // A missing object counts as inactive, so destroying it also ends the wait. Null can
            // mean several matches too, which is why the error is looked at first.
            return error->empty() && (!g || !g->active_in_hierarchy());
        }, "object '" + name + "' did not become inactive");
    });
    add_command("wait_exists", "wait_exists OBJECT [MAX_FRAMES]   (at least one so named)", 1, 2,
                [this](const ScriptLine& l) {
                    std::string name = l.args[0];
                    return wait_for(l, [this, name](std::string*) { return !objects_named(world_, name).empty(); },
                                    "no object named '" + name + "' appeared");
                });
    add_command("wait_tag", "wait_tag TAG [MAX_FRAMES]   (an active object with the tag)", 1, 2,
                [this](const ScriptLine& l) {
                    std::string tag = l.args[0];
                    return wait_for(l, [this, tag](std::string*) { return world_.find_with_tag(tag) != nullptr; },
                                    "no active object tagged '" + tag + "' appeared");
                });
    // Registered so that load_text knows the name and its argument count. after_frame picks this
    // command out by name, so replacing its function through add_command would change nothing
    // there.
    add_command("expect_log", "expect_log \"TEXT\"   (any line so far)", 1, 1, [](const ScriptLine&) {
        // Handled in after_frame, which owns the capture.
        return StepResult::next();
    });
    add_command("expect_active", "expect_active OBJECT true|false", 2, 2, [this](const ScriptLine& l) {
        if (l.args[1] != "true" && l.args[1] != "false") return StepResult::fail("expected true or false");
        std::string error;
        GameObject* g = find_one(world_, l.args[0], &error);
        // Tested before the null check: find_one returns null for several matches as well, and "no
        // object named" would be the wrong message for those.
        if (!error.empty()) return StepResult::fail(error);
        if (!g) return StepResult::fail("no object named '" + l.args[0] + "'");
        bool want = l.args[1] == "true";
        // The message gives the state found, which is the opposite of the one wanted.
        if (g->active_in_hierarchy() != want)
            return StepResult::fail("object '" + l.args[0] + "' is " + (want ? "inactive" : "active"));
        return StepResult::next();
    });
    add_command("expect_exists", "expect_exists OBJECT", 1, 1, [this](const ScriptLine& l) {
        if (objects_named(world_, l.args[0]).empty()) return StepResult::fail("no object named '" + l.args[0] + "'");
        return StepResult::next();
    });
    add_command("load_scene", "load_scene NAME", 1, 1, [this](const ScriptLine& l) {
        if (!world_.scenes().has_scene(l.args[0])) return StepResult::fail("no scene named '" + l.args[0] + "'");
        world_.scenes().load_scene(l.args[0]);
        return StepResult::next();
    });
    add_command("wait_scene", "wait_scene NAME [MAX_FRAMES]   (the active scene)", 1, 2, [this](const ScriptLine& l) {
        std::string name = l.args[0];
        return wait_for(l, [this, name](std::string*) { return world_.scenes().active_scene().name == name; },
                        "scene '" + name + "' did not become the active scene");
    });
    add_command("expect_scene", "expect_scene NAME", 1, 1, [this](const ScriptLine& l) {
        const std::string& now = world_.scenes().active_scene().name;
        if (now != l.args[0]) return StepResult::fail("the active scene is '" + now + "', expected '" + l.args[0] + "'");
        return StepResult::next();
    });
    add_command("time_scale", "time_scale S", 1, 1, [this](const ScriptLine& l) {
        double s;
        if (!parse_float(l.args[0], s) || s < 0) return StepResult::fail("expected a time scale, got '" + l.args[0] + "'");
        world_.clock().set_time_scale(static_cast<float>(s));
        return StepResult::next();
    });
    add_command("log", "log \"TEXT\"", 1, 1, [](const ScriptLine& l) {
        log::info("script: " + escaped(l.args[0]));
        return StepResult::next();
    });
    add_command("quit", "quit", 0, 0, [](const ScriptLine&) { return StepResult::quit(); });
}

// Wraps a predicate that has no error to report, so a wait made here can fail only on a bad
// MAX_FRAMES or by running out of frames.
StepResult ScriptRunner::wait_or_fail(const ScriptLine& l, std::function<bool()> done, std::string failure,
                                      std::size_t max_frames_arg) {
    return wait_for(l, [done = std::move(done)](std::string*) { return done(); }, std::move(failure), max_frames_arg);
}

StepResult ScriptRunner::wait_for(const ScriptLine& l, std::function<bool(std::string*)> done, std::string failure,
                                  std::size_t max_frames_arg) {
    long max_frames = 600;
    const std::size_t i = max_frames_arg;
    // With one argument and max_frames_arg at 1, the size test is false and the default of 600
    // stands. A word that is present must parse to 0 or more, or the command fails before any
    // waiting starts.
    if (l.args.size() > i && (!parse_int(l.args[i], max_frames) || max_frames < 0))
        return StepResult::fail("expected a frame count, got '" + l.args[i] + "'");
    return wait_for(max_frames, std::move(done), std::move(failure));
}

// The predicate returns true for "stop waiting", whether the condition was met or the wait failed;
// after_frame reads failed_ to tell which. It then adds the source name and line to failure_, so
// only the bare message is stored here.
StepResult ScriptRunner::wait_for(long max_frames, std::function<bool(std::string*)> done, std::string failure) {
    // An absolute frame number: started at frame 100 with 600 frames allowed, the wait gives up at
    // frame 700. The condition is tested before the deadline, so one first met at frame 700 still
    // succeeds, and a limit of 0 still gets one test.
    auto deadline = world_.clock().frame_count() + static_cast<std::uint64_t>(max_frames);
    return StepResult::wait_until([this, deadline, done = std::move(done), failure = std::move(failure)] {
        std::string error;
        const bool met = done(&error);
        if (!error.empty()) {  // the name fits several objects: no guessing which one was meant
            failed_ = true;
            failure_ = error;
            return true;
        }
        if (met) return true;
        if (world_.clock().frame_count() < deadline) return false;
        failed_ = true;
        failure_ = failure;
        return true;
    });
}

// A name already in the table is replaced in its old position, so names stay unique and a module
// can override a built-in command. A max_args of -1 lifts the upper limit.
void ScriptRunner::add_command(std::string name, std::string usage, int min_args, int max_args, Run run) {
    for (auto& c : commands_) {
        if (c.name == name) {
            c = {std::move(name), std::move(usage), min_args, max_args, std::move(run)};
            return;
        }
    }
    commands_.push_back({std::move(name), std::move(usage), min_args, max_args, std::move(run)});
}

// The pointer leads into commands_, and add_command may move that vector, so don't keep it across
// a registration.
const ScriptRunner::Command* ScriptRunner::find(const std::string& name) const {
    for (auto& c : commands_)
        if (c.name == name) return &c;
    return nullptr;
}

// Walks the line once, gathering a word in cur. The flag have records that a word has begun, which
// cur alone can't show: a pair of quotes with nothing between them still yields an empty argument.
// Quotes don't end a word, so a"b c"d comes out as the single word ab cd.
std::vector<std::string> ScriptRunner::split(const std::string& line, bool* ok) {
    std::vector<std::string> out;
    std::string cur;
    bool in_quotes = false, have = false;
    *ok = true;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (in_quotes) {
            // Inside quotes a backslash escapes only a quote or another backslash; before any
            // other character it is kept, so "a\b" stays as written.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                in_quotes = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            in_quotes = true;
            have = true;
        } else if (c == '#') {
            // Ends the line even in the middle of a word: ab#cd gives ab, which is pushed after
            // the loop. Inside quotes the earlier branch keeps # as text.
            break;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (have) out.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    // The words are returned even then, so the caller must check ok before using them.
    if (in_quotes) *ok = false;
    if (have) out.push_back(cur);
    return out;
}

bool ScriptRunner::load_file(const std::string& path, std::string* error) {
    std::error_code ec;
    // The kind of file is checked before it is opened, since opening a FIFO that has no writer can
    // block. status follows symbolic links, so a link to a regular file is accepted.
    const auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) {
        *error = escaped(path) + ": cannot read the script: no such file";
        return false;
    }
    // A folder, FIFO or device (/dev/zero) is no script; neither is something huge.
    if (!std::filesystem::is_regular_file(st)) {
        *error = escaped(path) + ": cannot read the script: not a regular file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxScriptBytes) {
        *error = escaped(path) + ": the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    // Binary mode passes line endings through unchanged; load_text removes the '\r' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = escaped(path) + ": cannot read the script";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return load_text(ss.str(), path, error);
}

// Stops at the first bad line and returns false, with the lines before it still in lines_. Call
// after_frame only once a load has returned true.
bool ScriptRunner::load_text(const std::string& text, const std::string& source_name, std::string* error) {
    lines_.clear();
    pc_ = 0;
    finished_ = failed_ = false;
    source_ = source_name;
    // Editors on some systems start a UTF-8 file with a byte order mark.
    std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
    std::string raw;
    int number = 0;
    const std::string where = escaped(source_name);
    while (std::getline(in, raw)) {
        ++number;
        // Measured before the '\r' is removed, so that byte counts towards the 4096.
        if (raw.size() > kMaxLineBytes) {
            *error = where + ":" + std::to_string(number) + ": the line is longer than " + std::to_string(kMaxLineBytes) +
                     " bytes";
            return false;
        }
        // getline leaves the '\r' of a CRLF ending. split would drop it as white space, but the
        // stored text would keep it.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        bool ok;
        auto words = split(raw, &ok);
        if (!ok) {
            *error = where + ":" + std::to_string(number) + ": unterminated quote";
            return false;
        }
        // Blank and comment-only lines are dropped after being counted, so the numbers in messages
        // match the file.
        if (words.empty()) continue;
        const Command* c = find(words[0]);
        if (!c) {
            *error = where + ":" + std::to_string(number) + ": unknown command '" + escaped(words[0]) + "'";
            return false;
        }
        // The command word isn't an argument: wait_log "x" 30 has 3 words, so n is 2, which fits
        // its range of 1 to 2.
        int n = static_cast<int>(words.size()) - 1;
        if (n < c->min_args || (c->max_args >= 0 && n > c->max_args)) {
            *error = where + ":" + std::to_string(number) + ": expected '" + c->usage + "'";
            return false;
        }
        // Log texts are indexed from the start, so a wait finds its line however old.
        if (n > 0)
            for (const std::string& cmd : log_text_commands_)
                if (cmd == words[0]) seen_.watch(words[1]);
        ScriptLine l;
        l.number = number;
        l.command = words[0];
        l.args.assign(words.begin() + 1, words.end());
        l.text = raw;
        lines_.push_back(std::move(l));
    }
    return true;
}

// Polls the pending wait, if there is one, then runs lines until one waits, fails or quits. Once
// finished_ is set, further calls do nothing.
void ScriptRunner::after_frame() {
    if (finished_) return;
    if (waiting_) {
        // Counts the calls that find a wait pending, added up over the script's waits rather than
        // restarted for each. With a limit of 3, the fourth such call fails the script.
        if (++frames_ > frame_limit) {
            failed_ = finished_ = true;
            // pc_ already points past the waiting line, so that line is at pc_ - 1.
            failure_ = escaped(source_) + ":" + std::to_string(lines_[pc_ - 1].number) + ": still waiting after " +
                       std::to_string(frame_limit) + " frames (the runner's frame cap for one script)";
            return;
        }
        if (!waiting_()) return;
        // Cleared only after the predicate has returned, because this destroys the closure. Left
        // set, it would be polled again on the next call.
        waiting_ = nullptr;
        if (failed_) {  // a wait that ended by failing sets failure_ itself
            finished_ = true;
            failure_ = escaped(source_ + ":" + std::to_string(lines_[pc_ - 1].number) + ": " + failure_);
            return;
        }
    }
    while (pc_ < lines_.size()) {
        // pc_ moves on before the command runs, so a script resumes after its wait on the
        // following line.
        const ScriptLine& l = lines_[pc_++];
        StepResult r;
        if (l.command == "expect_log") {
            r = seen_.contains(l.args[0]) ? StepResult::next()
                                          : StepResult::fail("no log line containing '" + l.args[0] + "'");
        } else {
            r = find(l.command)->run(l);
        }
        switch (r.kind) {
            // Goes round the while loop again, so commands that don't wait all run within the same
            // call.
            case StepResult::Kind::Next: continue;
            // The predicate isn't tried here but first on the next after_frame call, so even
            // "wait_frames 0" lets a frame pass.
            case StepResult::Kind::Wait: waiting_ = std::move(r.until); return;
            case StepResult::Kind::Fail:
                failed_ = finished_ = true;
                failure_ = escaped(source_ + ":" + std::to_string(l.number) + ": " + r.message);
                return;
            case StepResult::Kind::Quit: finished_ = true; return;
        }
    }
    // Running out of lines ends the script just as quit does.
    finished_ = true;
}

}  // namespace engine
