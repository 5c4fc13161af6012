/*
 * Appends text lines to files in the data folder, creating missing parent folders on the way. The
 * file is opened and closed within each call, so no descriptor is held between events. Failures
 * all pass through one helper, which warns and returns false.
 */
#include "sdk/analytics/event_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/data_folder.h"

namespace sdk::analytics {

bool append_line(std::string_view name, std::string_view line) {
    static std::set<std::string, std::less<>> warned;
    auto fail = [&](const std::string& why) {
        // insert reports true only for a name not seen before, so a full disk gives one warning
        // per file, not one per event.
        if (warned.insert(std::string(name)).second)
            engine::log::warning(engine::str("analytics: cannot append to ", name, ": ", why));
        return false;
    };
    const std::filesystem::path path = engine::DataFiles::folder().file(name);
    if (path.empty()) return fail("refused file name");
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return fail(ec.message());
    // O_APPEND with one write per line: a crash leaves whole lines, never a torn one
    // in the middle of the file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    std::string buf;
    buf.reserve(line.size() + 1);
    buf.append(line);
    buf.push_back('\n');
    const char* p = buf.data();
    std::size_t left = buf.size();
    // write may accept fewer bytes than asked: if it takes 60 of 101, the next turn sends the
    // other 41. An interrupted call is simply repeated.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The text is fetched before close, which may change errno.
            std::string why = std::strerror(errno);
            ::close(fd);
            return fail(why);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

}  // namespace sdk::analytics
