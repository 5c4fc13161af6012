/*
 * Shifts the older logs up one number, opens a fresh file and then joins the engine's log sinks,
 * so lines logged from then on reach write(). Writing stops for good once the size limit is
 * reached. The destructor leaves the sinks before it closes the file.
 */
#include "app/run_log.h"

namespace app {

namespace {
std::filesystem::path numbered(const std::filesystem::path& folder, int n) {
    return folder / (n == 0 ? std::string("overrun.log") : "overrun." + std::to_string(n) + ".log");
}
}  // namespace

bool RunLog::open(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Oldest first: overrun.1.log becomes overrun.2.log, replacing the one there, before
    // overrun.log becomes overrun.1.log. Counting upwards would overwrite a log that has yet to
    // move.
    for (int n = kRunsKept - 1; n > 0; --n) {
        if (std::filesystem::exists(numbered(folder, n - 1), ec))
            std::filesystem::rename(numbered(folder, n - 1), numbered(folder, n), ec);
    }
    path_ = numbered(folder, 0);
    file_ = std::fopen(path_.c_str(), "w");
    if (!file_) {
        error = "cannot write the log file '" + path_.string() + "'";
        return false;
    }
    engine::log::add_sink(this);
    return true;
}

RunLog::~RunLog() {
    engine::log::remove_sink(this);
    if (file_) std::fclose(file_);
}

void RunLog::write(engine::log::Level level, std::string_view line) {
    if (!file_ || cut_) return;
    const char* prefix = level == engine::log::Level::Warning ? "warning: "
                         : level == engine::log::Level::Error ? "error: "
                                                              : "";
    if (written_ + static_cast<long>(line.size()) > kMaxBytes) {
        std::fputs("(the log stops here: it reached its size limit)\n", file_);
        std::fflush(file_);
        cut_ = true;
        return;
    }
    // A string_view need not end in a zero, so the length goes along with the pointer.
    written_ += std::fprintf(file_, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    // Flushed per line: the log of a crashed run is the one that matters most.
    std::fflush(file_);
}

}  // namespace app
