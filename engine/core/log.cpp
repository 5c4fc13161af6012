/*
 * Sends each log line to the terminal, then to an optional file, then to the registered sinks, all
 * held in one shared state. Capture and Watch are sinks that register themselves when built and
 * leave when destroyed, so both see only lines written while they live. Capture keeps everything,
 * while Watch keeps a bounded ring plus running counts for chosen texts. Fatal lines take the same
 * path before the program aborts.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace engine::log {
namespace {

struct State {
    std::vector<Sink*> sinks;
    bool terminal = true;
    std::unique_ptr<std::ofstream> file;
};

// Built on first use, so logging also works from the constructors of other static objects.
State& state() {
    static State s;
    return s;
}

const char* prefix(Level l) {
    switch (l) {
        case Level::Warning: return "warning: ";
        case Level::Error: return "error: ";
        default: return "";
    }
}

}  // namespace

void add_sink(Sink* s) { state().sinks.push_back(s); }
void remove_sink(Sink* s) {
    auto& v = state().sinks;
    v.erase(std::remove(v.begin(), v.end(), s), v.end());
}
void set_terminal(bool on) { state().terminal = on; }
bool set_file(const std::string& path, std::string* why) {
    auto& st = state();
    // The old file is closed first: if the new path fails, no file is logged to at all.
    st.file.reset();
    if (path.empty()) return true;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        if (why) *why = "it is a folder";
        return false;
    }
    // Success does not reset errno, so an old value could otherwise be reported as the reason.
    errno = 0;
    auto f = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*f) {
        if (why) *why = errno ? std::strerror(errno) : "cannot be opened";
        return false;
    }
    // Written at once: a target that opens but takes nothing (/dev/full) fails here, at start.
    *f << "-- log opened\n";
    // Without the flush the line could sit in the buffer and a full disk would go unnoticed here.
    f->flush();
    if (!*f) {
        if (why) *why = errno ? std::strerror(errno) : "cannot be written";
        return false;
    }
    st.file = std::move(f);
    return true;
}

void write(Level level, std::string_view line) {
    auto& st = state();
    if (st.terminal) {
        // The length is passed along because a string_view need not end in a null byte.
        std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(line.size()), line.data());
    }
    if (st.file) {
        *st.file << prefix(level) << line << '\n';
        // Flushed per line, so the last lines before a crash reach the file and a failed write
        // shows at once.
        st.file->flush();
        if (!*st.file) {
            st.file.reset();
            std::fprintf(stderr, "error: the log file can no longer be written; lines go to the terminal only\n");
        }
    }
    // Copy: a sink may remove itself while we walk the list.
    auto sinks = st.sinks;
    // A sink removed by an earlier one during this walk still gets the line, so it must stay alive
    // until the walk ends.
    for (Sink* s : sinks) s->write(level, line);
}

void fatal(std::string_view line) {
    write(Level::Error, line);
    // With the terminal on, write() has already printed the line; this avoids printing it twice.
    if (!state().terminal) std::fprintf(stderr, "%s%.*s\n", prefix(Level::Error), static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
    std::abort();
}

void check_failed(std::string_view line, bool stop) {
    if (stop) fatal(line);
    write(Level::Error, line);
}

Capture::Capture() { add_sink(this); }
Capture::~Capture() { remove_sink(this); }
void Capture::write(Level level, std::string_view line) { lines_.push_back({level, std::string(line)}); }
bool Capture::contains(std::string_view part) const { return count(part) > 0; }
int Capture::count(std::string_view part) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(part) != std::string::npos) ++n;
    return n;
}
int Capture::count(Level level) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.level == level) ++n;
    return n;
}

// A ring size of 0 becomes 1, since write() would otherwise pop from an empty ring.
Watch::Watch(std::size_t ring_size) : ring_size_(ring_size ? ring_size : 1) { add_sink(this); }
Watch::~Watch() { remove_sink(this); }

void Watch::write(Level, std::string_view line) {
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (auto& [part, n] : watched_)
        if (line.find(part) != std::string_view::npos) ++n;
    if (ring_.size() >= ring_size_) ring_.pop_front();
    ring_.emplace_back(line);
}

void Watch::watch(std::string_view part) {
    // Watching a text again keeps its running count.
    for (auto& w : watched_)
        if (w.first == part) return;
    // Lines already in the ring count too: the watch may begin just after its line.
    int n = 0;
    for (auto& l : ring_)
        if (l.find(part) != std::string::npos) ++n;
    watched_.emplace_back(std::string(part), n);
}

int Watch::count(std::string_view part) const {
    for (auto& w : watched_)
        if (w.first == part) return w.second;
    int n = 0;
    for (auto& l : ring_)
        if (l.find(part) != std::string::npos) ++n;
    return n;
}

// The limit counts input bytes, not output: a, newline, b with limit 2 gives a\x0a... with the
// dots appended.
std::string escaped(std::string_view text, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        // Where char is signed, UTF-8 bytes would be negative and be taken for control bytes
        // without this cast.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > limit) out += "...";
    return out;
}

}  // namespace engine::log
