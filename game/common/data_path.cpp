/*
 * Finds a data file by trying an environment override, the executable's folder and the source tree
 * in turn. The search is made per file, so an override folder may hold just some of the tables.
 */
#include "game/common/data_path.h"

#include <cstdlib>
#include <system_error>

namespace game {

namespace {
std::filesystem::path executable_dir() {
    std::error_code ec;
    // Without a readable /proc link the result is an empty path, which makes data_path() skip this
    // place.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

bool is_file(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}
}  // namespace

std::filesystem::path data_path(std::string_view file) {
    const std::filesystem::path name(file);
    // A variable set to an empty string counts as unset.
    if (const char* dir = std::getenv("OVERRUN_DATA_DIR"); dir && *dir) {
        auto p = std::filesystem::path(dir) / name;
        if (is_file(p)) return p;
    }
    if (auto exe = executable_dir(); !exe.empty()) {
        auto p = exe / "data" / name;
        if (is_file(p)) return p;
    }
    return std::filesystem::path(OVERRUN_SOURCE_DATA_DIR) / name;
}

}  // namespace game
