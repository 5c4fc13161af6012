/*
 * Reads, writes and deletes files by relative name below one root folder. open() creates the
 * folder, resolves its links and tries a real write before it returns a DataFolder; access by name
 * then goes through file(), which gives an empty path for a refused name. Writes fill a temporary
 * file and rename it over the target, so a reader finds the old content or the new, not a mixture.
 * DataFiles keeps one folder for the whole process and makes a temporary one on first use if none
 * was installed. FolderLock is separate: a caller takes it on a folder to keep a second process
 * out.
 */
#include "engine/platform/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return str('"', p.string(), '"'); }

// write() may take only part of the data or be interrupted by a signal, so this loops until all is
// written. On failure errno is left for the caller, who must save it before the next system call.
bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool sync_dir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// True if `p` is `root` or lies below it; both are canonical.
bool inside(const fs::path& root, const fs::path& p) {
    // Comparing whole components keeps /a/bc out of /a/b, which a plain string prefix would let
    // in. A path equal to the root counts as inside.
    auto r = root.begin(), q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}

}  // namespace

fs::path DataFolder::default_location(std::string_view option) {
    if (!option.empty()) return fs::path(std::string(option));
    // A relative XDG_DATA_HOME is passed over and HOME is tried next, so the folder does not
    // depend on the working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x) / "overrun";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "overrun";
    return {};
}

std::optional<DataFolder> DataFolder::resolve(std::string_view option, std::string* error) {
    fs::path dir = default_location(option);
    if (dir.empty()) {
        if (error) *error = "data folder: no --data-dir given and neither XDG_DATA_HOME nor HOME is set";
        return std::nullopt;
    }
    return open(dir, error);
}

std::optional<DataFolder> DataFolder::open(const fs::path& dir, std::string* error) {
    auto fail = [&](const std::string& what) -> std::optional<DataFolder> {
        if (error) *error = str("data folder ", quoted(dir), ": ", what);
        return std::nullopt;
    };
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail(str("cannot be created: ", ec.message()));
    if (!fs::is_directory(dir, ec)) return fail("is not a folder");
    // file() compares resolved paths with the root component by component, so the root itself must
    // be free of links.
    fs::path root = fs::canonical(dir, ec);
    if (ec) return fail(str("cannot be resolved: ", ec.message()));

    // Writable means a file can really be made there, whatever the mode bits say.
    std::string probe = (root / ".write-check-XXXXXX").string();
    // mkstemp() writes the chosen name back into `probe`, which the unlink below needs.
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return fail(str("is not writable: ", std::strerror(errno)));
    bool ok = write_all(fd, "ok", 2);
    // Saved now, because close() and unlink() may overwrite errno.
    int err = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!ok) return fail(str("is not writable: ", std::strerror(err)));
    return DataFolder(root);
}

bool DataFolder::valid_name(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // `<=` lets a trailing slash be seen: for "a/" the second round starts at 2, the size, finds
    // an empty part and refuses the name. For "a/b" the start ends at 4, past the size of 3.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

fs::path DataFolder::file(std::string_view name) const {
    if (!valid_name(name)) return {};
    fs::path p = root_ / fs::path(std::string(name));
    // A link inside the folder must not lead out of it.
    std::error_code ec;
    // The weak form also resolves paths whose last parts do not exist yet, so a name about to be
    // written passes.
    fs::path real = fs::weakly_canonical(p, ec);
    if (ec || !inside(root_, real) || real == root_) return {};
    // The unresolved path is returned, so where the name is itself a link, renaming over it or
    // removing it acts on the link and not on its target.
    return p;
}

bool DataFolder::exists(std::string_view name) const {
    fs::path p = file(name);
    std::error_code ec;
    // A folder of that name gives false, and so does a refused name.
    return !p.empty() && fs::is_regular_file(p, ec);
}

std::optional<std::vector<std::uint8_t>> DataFolder::read_bytes(std::string_view name, std::string* error) const {
    fs::path p = file(name);
    if (p.empty()) {
        if (error) *error = str("data folder: refused file name \"", name, "\"");
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        if (error) *error = str("cannot read ", quoted(p), ": ", std::strerror(errno));
        return std::nullopt;
    }
    std::vector<std::uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = str("cannot read ", quoted(p));
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> DataFolder::read_text(std::string_view name, std::string* error) const {
    auto bytes = read_bytes(name, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool DataFolder::write_bytes(std::string_view name, std::span<const std::uint8_t> data, std::string* error) const {
    return write_raw(name, data.data(), data.size(), error);
}

bool DataFolder::write_text(std::string_view name, std::string_view text, std::string* error) const {
    return write_raw(name, text.data(), text.size(), error);
}

bool DataFolder::write_raw(std::string_view name, const void* data, std::size_t size, std::string* error) const {
    auto fail = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    fs::path p = file(name);
    if (p.empty()) return fail(str("data folder: refused file name \"", name, "\""));
    fs::path dir = p.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail(str("cannot create ", quoted(dir), ": ", ec.message()));
    if (fs::is_directory(p, ec)) return fail(str("cannot write ", quoted(p), ": it is a folder"));

    // The temporary file sits in the target's own folder, because rename() cannot cross file
    // systems. mkstemp() gives it access for the owner only, and the finished file keeps that.
    std::string tmp = (dir / str('.', p.filename().string(), ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(str("cannot write ", quoted(p), ": ", std::strerror(errno)));
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an empty or partial file.
    bool ok = write_all(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    int err = errno;
    // close() can still report a failed write. An earlier error is kept, since it is the one that
    // explains the failure.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), p.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(str("cannot write ", quoted(p), ": ", std::strerror(err)));
    }
    // The rename itself is only durable once the folder's entry is on disk.
    if (!sync_dir(dir)) log::warning(str("data folder: could not sync ", quoted(dir)));
    // A failed folder sync is only logged: the new content already stands under its name, so the
    // write counts as done.
    return true;
}

bool DataFolder::remove(std::string_view name, std::string* error) const {
    fs::path p = file(name);
    if (p.empty()) {
        if (error) *error = str("data folder: refused file name \"", name, "\"");
        return false;
    }
    std::error_code ec;
    // fs::remove() would delete an empty folder, so folders are turned away first.
    // symlink_status() does not follow links, so a link to a folder can still be deleted.
    if (fs::is_directory(fs::symlink_status(p, ec))) {
        if (error) *error = str("cannot delete ", quoted(p), ": it is a folder");
        return false;
    }
    // A missing file is not an error here, so deleting one that does not exist returns true.
    fs::remove(p, ec);
    if (ec) {
        if (error) *error = str("cannot delete ", quoted(p), ": ", ec.message());
        return false;
    }
    return true;
}

namespace DataFiles {
namespace {
std::unique_ptr<DataFolder>& installed() {
    static std::unique_ptr<DataFolder> f;
    return f;
}
}  // namespace

// Installing again destroys the previous object, so references obtained from folder() before that
// must not be used afterwards.
void install(const DataFolder& folder) { installed() = std::make_unique<DataFolder>(folder); }

const DataFolder& folder() {
    auto& f = installed();
    if (!f) {
        std::string tmpl = (fs::temp_directory_path() / "overrun-data-XXXXXX").string();
        std::string error;
        std::optional<DataFolder> made;
        // mkdtemp() fills in the name in place. If it fails, or the new folder cannot be opened,
        // the system's temporary folder itself is used.
        if (::mkdtemp(tmpl.data())) made = DataFolder::open(tmpl, &error);
        if (!made) made = DataFolder::open(fs::temp_directory_path(), &error);
        if (!made) {
            log::error(str("data folder: no usable temporary folder: ", error));
            std::abort();  // nowhere at all to keep files; nothing sensible to go on with
        }
        f = std::make_unique<DataFolder>(*made);
    }
    return *f;
}
}  // namespace DataFiles

std::unique_ptr<FolderLock> FolderLock::acquire(const std::filesystem::path& dir, std::string* error) {
    const fs::path file = dir / "overrun.lock";
    // O_CLOEXEC keeps the descriptor out of programs this process starts, which would otherwise
    // hold the lock after it ends. O_NOFOLLOW makes the open fail if the lock file's name is a
    // link.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (error) *error = str("cannot create the lock file \"", file.string(), "\": ", std::strerror(errno));
        return nullptr;
    }
    // The lock belongs to the open descriptor, not to the file's existence, so the kernel drops it
    // when the process ends, even after a crash. LOCK_NB returns at once instead of waiting for
    // the holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (e != EWOULDBLOCK) {
            // A file system without locks (some network mounts): play on, unguarded.
            log::warning(str("data folder: cannot lock \"", file.string(), "\" (", std::strerror(e),
                             "); a second game on this profile would not be stopped"));
            return std::unique_ptr<FolderLock>(new FolderLock(fd));
        }
        char buf[32] = {};
        // The holder may have taken the lock without having written its number yet; the message
        // then leaves the process out.
        ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        std::string holder = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
        ::close(fd);
        if (error)
            *error = str("another game", holder.empty() ? "" : " (process " + holder + ")",
                         " is already using the profile in \"", dir.string(),
                         "\": close it first, or start this one with another --data-dir");
        return nullptr;
    }
    // Ours now (a file left by a dead game included): say who holds it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, because a shorter number would leave old digits behind: "99" written over
    // "123456" would read 99, then 456 on the next line. A failure here only costs the note, and
    // the lock still holds.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        log::warning(str("data folder: could not note the process in \"", file.string(), "\""));
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

// Closing the descriptor releases the lock. The file stays and is used again by the next
// acquire().
FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace engine
