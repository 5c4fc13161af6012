#pragma once
// The debug log of a run, in <data folder>/logs/overrun.log. The last few runs stay
// (overrun.log is this one, overrun.1.log the one before, ...), each cut off at a size
// that keeps the folder small.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace app {

class RunLog final : public engine::log::Sink {
public:
    static constexpr int kRunsKept = 3;
    static constexpr long kMaxBytes = 4L << 20;

    /// Moves the older logs along and opens a fresh overrun.log in `folder`.
    /// False with a message when the folder or file cannot be written.
    bool open(const std::filesystem::path& folder, std::string& error);
    ~RunLog() override;

    void write(engine::log::Level level, std::string_view line) override;
    const std::filesystem::path& path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    long written_ = 0;
    bool cut_ = false;
    std::filesystem::path path_;
};

}  // namespace app
