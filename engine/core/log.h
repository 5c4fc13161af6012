#pragma once
// The debug log: plain, warning and error lines, sent to every registered sink.
// Main thread only. The terminal sink is on by default and can be silenced.

#include <deque>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Concatenates any streamable values: str("wave ", 3, " of ", 5).
template <class... A>
std::string str(const A&... a) {
    std::ostringstream os;
    (os << ... << a);
    return os.str();
}

namespace log {

enum class Level { Info, Warning, Error };

class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(Level level, std::string_view line) = 0;
};

void add_sink(Sink* sink);  // not owned; remove it before it dies
void remove_sink(Sink* sink);
/// Terminal output (stderr) on or off; on by default.
void set_terminal(bool on);
/// Also append every line to this file ("" stops). False, with the reason in `why`, when it
/// cannot be opened or written (a folder, a full disk, /dev/full); a later failed write is
/// reported once on the terminal and the file is dropped.
bool set_file(const std::string& path, std::string* why = nullptr);

void write(Level level, std::string_view line);

/// Control bytes shown as \xNN, cut after `limit` bytes with "...": text typed on the command
/// line or read from a file can then never drive the terminal through a message.
std::string escaped(std::string_view text, std::size_t limit = std::string_view::npos);
inline void info(std::string_view line) { write(Level::Info, line); }
inline void warning(std::string_view line) { write(Level::Warning, line); }
inline void error(std::string_view line) { write(Level::Error, line); }
/// Writes `line` as an error, also to stderr, and stops the program.
[[noreturn]] void fatal(std::string_view line);
/// A failed ENGINE_CHECK: stops as fatal() does when `stop`, else writes `line` as an error.
void check_failed(std::string_view line, bool stop);

/// Keeps every line written while it lives; for tests.
class Capture : public Sink {
public:
    Capture();
    ~Capture() override;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    struct Line {
        Level level;
        std::string text;
    };
    void write(Level level, std::string_view line) override;
    const std::vector<Line>& lines() const { return lines_; }
    bool contains(std::string_view part) const;
    int count(std::string_view part) const;
    int count(Level level) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

/// A bounded capture for long runs: the last `ring_size` lines, and for every watched text
/// the number of lines containing it since the watch began (an index that never grows
/// with the run). Texts to be found however old their line must be watched before it.
class Watch : public Sink {
public:
    explicit Watch(std::size_t ring_size = 4096);
    ~Watch() override;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void write(Level level, std::string_view line) override;
    void watch(std::string_view part);
    /// Lines containing `part`: all of them when it is watched, else those in the ring.
    int count(std::string_view part) const;
    bool contains(std::string_view part) const { return count(part) > 0; }
    const std::deque<std::string>& recent() const { return ring_; }

private:
    std::size_t ring_size_;
    std::deque<std::string> ring_;
    std::vector<std::pair<std::string, int>> watched_;
};

}  // namespace log
}  // namespace engine

// A precondition the engine cannot go on without (a world to act on): the message goes to
// the log and to stderr, then the program stops, in every build, rather than crash further
// on with no word of why.
#define ENGINE_REQUIRE(cond, msg)                                                 \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::ostringstream engine_check_os_;                                  \
            engine_check_os_ << "engine: " << msg << " (" << __FILE__ << ":" << __LINE__ << ")"; \
            ::engine::log::fatal(engine_check_os_.str());                        \
        }                                                                         \
    } while (0)

// Debug builds stop at a failed ENGINE_CHECK, so a misuse is found where it happens;
// release builds log it and go on. A test of either behaviour may define this before the
// first include of this header.
#ifndef ENGINE_CHECKS_STOP
#ifdef NDEBUG
#define ENGINE_CHECKS_STOP false
#else
#define ENGINE_CHECKS_STOP true
#endif
#endif

// Misuse of the engine the caller can survive: reported where it happens (see
// ENGINE_CHECKS_STOP); in a release build the caller then skips the call. Where going on
// would crash, use ENGINE_REQUIRE.
// `msg` may chain with <<: ENGINE_CHECK(n > 0, "bad count " << n).
#define ENGINE_CHECK(cond, msg)                                                   \
    do {                                                                          \
        if (!(cond)) {                                                            \
            std::ostringstream engine_check_os_;                                  \
            engine_check_os_ << "engine: " << msg << " (" << __FILE__ << ":" << __LINE__ << ")"; \
            ::engine::log::check_failed(engine_check_os_.str(), ENGINE_CHECKS_STOP); \
        }                                                                         \
    } while (0)
