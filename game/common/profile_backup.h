#pragma once
// Backups of the player profile: one text file holding every key with its kind and value,
// a format version and a CRC-32 of everything before the checksum line. Written atomically
// (temp file, fsync, rename, fsync of the folder). A restore checks the file whole before
// it changes anything, keeps the profile it replaces as a backup of its own, and replaces
// the profile in one transaction.
//
//   overrun-profile-backup
//   version 1
//   entries 2
//   int Player_Cash 500
//   string IsFreeCash Yes
//   crc32 1c291ca3
//
// Keys and strings are percent-escaped (bytes outside '!'..'~' and '%'); floats are written
// shortest-exact, so every value reads back bit for bit.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/prefs.h"

namespace game::backup {

inline constexpr std::string_view kMagic = "overrun-profile-backup";
inline constexpr int kFormatVersion = 1;
inline constexpr std::size_t kMaxBytes = 4u << 20;  // a real profile is a few kB
/// In the data folder: the player's backup, and the profile a restore replaced.
inline constexpr std::string_view kBackupFile = "profile.backup";
inline constexpr std::string_view kReplacedFile = "profile-replaced.backup";

/// CRC-32 (IEEE 802.3 polynomial, as zlib's crc32).
std::uint32_t crc32(std::string_view bytes);

std::string encode(const std::vector<engine::PrefEntry>& entries);

struct Decoded {
    std::vector<engine::PrefEntry> entries;
    std::string error;  // empty when the backup can be restored
    bool ok() const { return error.empty(); }
};
/// Checks and reads a backup. A foreign, newer-version, truncated or damaged file gives one
/// message saying which, and no entries.
Decoded decode(std::string_view text);

/// What the player sees before a restore.
struct Summary {
    int mission = 0;
    int cash = 0;
    int gold = 0;
    int guns_owned = 0;
};
Summary summarize(const std::vector<engine::PrefEntry>& entries);
/// "Mission 5 -> 2, Cash 12000 -> 800, Gold 40 -> 0, Guns owned 6 -> 2".
std::string describe_replacement(const Summary& now, const Summary& backup);

/// The installed profile to `file`, atomically.
bool write_backup(const std::filesystem::path& file, std::string* error);
/// Reads and decodes `file` (refused past kMaxBytes).
Decoded read_backup(const std::filesystem::path& file);
/// Keeps the installed profile in `replaced_file`, then makes the profile hold exactly the
/// backup's keys, in one transaction. False with a message when nothing was changed.
bool restore(const Decoded& backup, const std::filesystem::path& replaced_file, std::string* error);

/// The files of the game's data folder.
std::filesystem::path backup_path();
std::filesystem::path replaced_path();

/// Writes `text` to `file` atomically: nothing or all of it is ever found there.
bool write_atomically(const std::filesystem::path& file, std::string_view text, std::string* error);

}  // namespace game::backup
