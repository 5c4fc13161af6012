#pragma once
// The app's persistent data folder: the preference store, the cross-promotion cache,
// analytics logs and screenshots live here. Files are named relative to the folder
// ("GeneralCrossPromotion.json", "shots/1.png"); a name that is absolute, empty, holds
// "." or ".." parts, a backslash or a NUL, or that resolves (through links) outside the
// folder is refused. Writes are atomic: temp file, fsync, rename, fsync of the folder.
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFolder {
public:
    /// The folder at `dir`, created if needed and checked to be writable.
    static std::optional<DataFolder> open(const std::filesystem::path& dir, std::string* error);
    /// `data_dir_option` (--data-dir) if not empty, else $XDG_DATA_HOME/overrun, else
    /// ~/.local/share/overrun; then as open().
    static std::optional<DataFolder> resolve(std::string_view data_dir_option, std::string* error);
    /// The folder resolve() would pick, without touching the disk; empty if there is no
    /// way to find one (no option, no XDG_DATA_HOME and no HOME).
    static std::filesystem::path default_location(std::string_view data_dir_option);

    const std::filesystem::path& path() const { return root_; }

    /// True if `name` is acceptable as a file name inside the folder.
    static bool valid_name(std::string_view name);
    /// The full path of `name`, or empty when the name is refused.
    std::filesystem::path file(std::string_view name) const;

    bool exists(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> read_bytes(std::string_view name, std::string* error = nullptr) const;
    std::optional<std::string> read_text(std::string_view name, std::string* error = nullptr) const;
    /// Replaces the file as a whole (parent folders inside the data folder are created).
    bool write_bytes(std::string_view name, std::span<const std::uint8_t> data, std::string* error = nullptr) const;
    bool write_text(std::string_view name, std::string_view text, std::string* error = nullptr) const;
    /// True if the file is gone afterwards (also when it never existed).
    bool remove(std::string_view name, std::string* error = nullptr) const;

private:
    explicit DataFolder(std::filesystem::path root) : root_(std::move(root)) {}
    bool write_raw(std::string_view name, const void* data, std::size_t size, std::string* error) const;
    std::filesystem::path root_;
};

/// One game per profile: an advisory lock (flock) on "overrun.lock" in the folder, held
/// while this lives. The kernel drops it when the holder dies, so a lock file left by a
/// killed game is simply taken over.
class FolderLock {
public:
    /// Null with a message in `error` when another live process holds the folder.
    static std::unique_ptr<FolderLock> acquire(const std::filesystem::path& dir, std::string* error);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

/// The game's data folder. Until one is installed, a fresh folder under the system's
/// temp folder is used (so tests never touch the player's real folder).
namespace DataFiles {
void install(const DataFolder& folder);
const DataFolder& folder();
}  // namespace DataFiles

}  // namespace engine
