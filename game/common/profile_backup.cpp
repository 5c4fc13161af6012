/*
 * Turns preference entries into a checksummed text file and back, and swaps such a file in for the
 * current profile. Saving runs from the store's entries through encode() to write_atomically().
 * Loading runs from read_backup() through decode() to a Decoded, which restore() accepts only when
 * its error is empty. restore() uses the saving path too, to put the current profile on disk
 * before it changes a key. Failures travel as translated messages for the player, in
 * Decoded::error or through the error pointer.
 */
#include "game/common/profile_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/platform/data_folder.h"
#include "game/common/profile_keys.h"
#include "game/common/strings.h"

namespace game::backup {

namespace {

// Each entry is the result of shifting one byte value through eight steps of the bit-reversed
// polynomial, so crc32() can take a whole byte per step. Value 128 shows it: seven shifts bring it
// to 1, and the eighth leaves the polynomial itself.
constexpr std::array<std::uint32_t, 256> make_crc_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = make_crc_table();

// Space and line feed are not plain because they separate fields and lines, and '%' is not because
// it starts an escape.
bool plain(unsigned char c) { return c > 0x20 && c < 0x7f && c != '%'; }

// A space becomes "%20" and a percent sign "%25", so the lone "%" for an empty string cannot be
// mistaken for either.
std::string escape(std::string_view s) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    if (s.empty()) return "%";  // an empty field still takes a place on the line
    // Taken as unsigned char: in a signed char a byte such as 0xC3 is negative, and c >> 4 would
    // index before the start of kHex.
    for (unsigned char c : s) {
        if (plain(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The reverse of escape(). On false, out may hold the part read so far, so the caller must drop
// it.
bool unescape(std::string_view s, std::string& out) {
    out.clear();
    if (s == "%") return true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c != '%') {
            if (!plain(c)) return false;
            out += static_cast<char>(c);
            continue;
        }
        // Both digits must lie inside the field: "%4" has size 2, and 0 + 2 >= 2 refuses it before
        // s[i + 2] is read.
        if (i + 2 >= s.size()) return false;
        const int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// The whole field must be used up, so "12x" fails although from_chars reads 12 from it. A value
// too large for T fails through ec. The reading does not depend on the locale.
template <class T>
bool parse_number(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Splits at single spaces; an empty part (two spaces) is kept so it is refused later.
std::vector<std::string_view> fields(std::string_view line) {
    // The parts are views into the line and copy nothing, so the text behind it must outlive them.
    // An empty line gives one empty part, not none.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t sp = line.find(' ', start);
        out.push_back(line.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start));
        if (sp == std::string_view::npos) return out;
        start = sp + 1;
    }
}

const char* kind_word(engine::PrefKind k) { return engine::pref_kind_name(k); }

// The message must not be empty, because ok() takes an empty error for success.
Decoded refuse(std::string why) {
    Decoded d;
    d.error = std::move(why);
    return d;
}

// Read at the refusal, not at start-up: the strings table may be another language by then.
std::string damaged() { return game::tr("backup.damaged"); }
std::string truncated() { return game::tr("backup.truncated"); }

// A rename changes the folder, not the file, so the folder needs its own fsync for the new name to
// last through a power cut. A bare file name has an empty parent path, which stands for the
// current folder.
bool sync_folder(const std::filesystem::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::uint32_t crc32(std::string_view bytes) {
    // Starting from all ones makes leading zero bytes count, and the final inversion belongs to
    // the same standard. Empty input gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string encode(const std::vector<engine::PrefEntry>& entries) {
    std::string out;
    out += kMagic;
    out += "\nversion " + std::to_string(kFormatVersion) + "\nentries " + std::to_string(entries.size()) + "\n";
    for (const engine::PrefEntry& e : entries) {
        out += kind_word(e.kind);
        out += ' ';
        out += escape(e.key);
        out += ' ';
        switch (e.kind) {
            case engine::PrefKind::Int: out += std::to_string(e.int_value); break;
            case engine::PrefKind::Float: {
                char buf[64];
                // Without a precision, to_chars writes the fewest digits that read back to the
                // same float, and a decimal point whatever the locale.
                auto [p, ec] = std::to_chars(buf, buf + sizeof buf, e.float_value);
                out.append(buf, ec == std::errc() ? p : buf);
                break;
            }
            case engine::PrefKind::String: out += escape(e.string_value); break;
        }
        out += '\n';
    }
    char sum[32];
    // The sum covers the text up to and including the last entry's line feed, the same span
    // decode() takes as its payload. Padding to eight digits matters because decode() refuses a
    // shorter sum.
    std::snprintf(sum, sizeof sum, "crc32 %08x\n", static_cast<unsigned>(crc32(out)));
    out += sum;
    return out;
}

// The checks run from the outside in: first line, version, closing line, checksum, then the
// entries. That order lets the message tell a foreign, newer, cut or damaged file apart.
Decoded decode(std::string_view text) {
    if (text.size() > kMaxBytes) return refuse(game::tr("backup.too_large"));
    const std::size_t first_end = text.find('\n');
    if (text.substr(0, first_end) != kMagic) {
        // A file cut inside its first line is still ours, only short.
        if (first_end == std::string_view::npos && !text.empty() && kMagic.substr(0, text.size()) == text)
            return refuse(truncated());
        return refuse(game::tr("backup.foreign"));
    }
    // If the text is just the magic word with no line feed, first_end is npos and first_end + 1
    // wraps to 0; the search again finds nothing and the file counts as truncated.
    const std::size_t second_end = text.find('\n', first_end + 1);
    if (second_end == std::string_view::npos) return refuse(truncated());
    const auto version_line = fields(text.substr(first_end + 1, second_end - first_end - 1));
    int version = 0;
    if (version_line.size() != 2 || version_line[0] != "version" || !parse_number(version_line[1], version) ||
        version < 1)
        return refuse(damaged());
    // Checked before the checksum: a later format may seal its contents another way.
    if (version > kFormatVersion)
        return refuse(game::strings::format("backup.newer", {{"format", std::to_string(version)}}));

    // The last line is the checksum of everything before it.
    if (text.back() != '\n') return refuse(truncated());
    // The search starts at size - 2 to step over the closing line feed and find the one that ends
    // the line before.
    const std::size_t last_start = text.rfind('\n', text.size() - 2) + 1;
    const auto sum_line = fields(text.substr(last_start, text.size() - 1 - last_start));
    // A last line of another sort means the file was cut at a line end, hence truncated and not
    // damaged.
    if (sum_line.size() != 2 || sum_line[0] != "crc32") return refuse(truncated());
    // The read below passes data() + 8 as its end, so the field must hold exactly eight
    // characters.
    if (sum_line[1].size() != 8) return refuse(damaged());
    std::uint32_t stored = 0;
    auto [p, ec] = std::from_chars(sum_line[1].data(), sum_line[1].data() + 8, stored, 16);
    if (ec != std::errc() || p != sum_line[1].data() + 8) return refuse(damaged());
    const std::string_view payload = text.substr(0, last_start);
    if (crc32(payload) != stored) return refuse(damaged());

    // The checksum holds: a line that does not read is a writer's fault, still refused whole.
    std::vector<std::string_view> lines;
    for (std::size_t at = second_end + 1; at < payload.size();) {
        // The payload ends just after a line feed, so find() succeeds for each line here and end
        // is never npos.
        const std::size_t end = payload.find('\n', at);
        lines.push_back(payload.substr(at, end - at));
        at = end + 1;
    }
    if (lines.empty()) return refuse(damaged());
    const auto count_line = fields(lines[0]);
    std::size_t count = 0;
    if (count_line.size() != 2 || count_line[0] != "entries" || !parse_number(count_line[1], count) ||
        count != lines.size() - 1)
        return refuse(damaged());
    Decoded d;
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto f = fields(lines[i]);
        if (f.size() != 3) return refuse(damaged());
        engine::PrefEntry e;
        // A key that appears twice is refused, since its value would depend on which line was
        // applied last.
        if (!unescape(f[1], e.key) || e.key.empty() || !seen.insert(e.key).second) return refuse(damaged());
        // Stays false for an unknown kind word, so such a line is refused and not skipped.
        bool read = false;
        if (f[0] == "int") {
            e.kind = engine::PrefKind::Int;
            read = parse_number(f[2], e.int_value);
        } else if (f[0] == "float") {
            e.kind = engine::PrefKind::Float;
            read = parse_number(f[2], e.float_value);
        } else if (f[0] == "string") {
            e.kind = engine::PrefKind::String;
            read = unescape(f[2], e.string_value);
        }
        if (!read) return refuse(damaged());
        d.entries.push_back(std::move(e));
    }
    return d;
}

// A key that is missing or not an int leaves its figure at 0.
Summary summarize(const std::vector<engine::PrefEntry>& entries) {
    Summary s;
    const std::string suffix(profile::kIsGunUnlockedSuffix);
    for (const engine::PrefEntry& e : entries) {
        if (e.kind != engine::PrefKind::Int) continue;
        // A gun counts when its key is digits followed by the suffix and nothing else. In
        // "12IsGunUnlocked" the first non-digit is at 2, which equals 15 - 13, the key's length
        // less the suffix's.
        if (e.key == profile::kMissionId) s.mission = e.int_value;
        else if (e.key == profile::kPlayerCash) s.cash = e.int_value;
        else if (e.key == profile::kPlayerGold) s.gold = e.int_value;
        else if (e.int_value == 1 && e.key.size() > suffix.size() &&
                 e.key.compare(e.key.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                 e.key.find_first_not_of("0123456789") == e.key.size() - suffix.size())
            ++s.guns_owned;
    }
    return s;
}

std::string describe_replacement(const Summary& now, const Summary& backup) {
    auto part = [](const char* what, int a, int b) {
        return tr(what) + " " + std::to_string(a) + " -> " + std::to_string(b);
    };
    return part("progress.mission", now.mission, backup.mission) + ", " + part("progress.cash", now.cash, backup.cash) +
           ",\n" + part("progress.gold", now.gold, backup.gold) + ", " +
           part("progress.guns_owned", now.guns_owned, backup.guns_owned);
}

bool write_atomically(const std::filesystem::path& file, std::string_view text, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = game::strings::format("backup.cannot_write", {{"path", file.string()}, {"why", what}});
        return false;
    };
    if (file.empty() || file.filename().empty()) return fail(game::tr("backup.not_a_file_name"));
    const std::filesystem::path dir = file.parent_path();
    // The temporary file sits beside the target because a rename is atomic only within one file
    // system. The process id keeps two running copies of the game from writing to the same one.
    const std::filesystem::path temp = file.string() + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the text, so the loop goes on from done. A result of 0
        // counts as an I/O error, or the loop could spin forever.
        if (n <= 0) {
            // The message is copied first, as close() and unlink() may overwrite errno.
            const std::string why = std::strerror(n < 0 ? errno : EIO);
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(why);
        }
        done += static_cast<std::size_t>(n);
    }
    // The contents must reach the disk before the rename, or a power cut could leave the final
    // name on an empty or partial file.
    if (::fsync(fd) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(why);
    }
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temp.c_str());
        return fail(why);
    }
    // By now the new text is already in place under its final name; false here means only that the
    // rename is not confirmed on disk.
    if (!sync_folder(dir)) return fail(game::strings::format("backup.folder_not_synced", {{"why", std::strerror(errno)}}));
    return true;
}

bool write_backup(const std::filesystem::path& file, std::string* error) {
    return write_atomically(file, encode(engine::Prefs::store().entries()), error);
}

Decoded read_backup(const std::filesystem::path& file) {
    std::error_code ec;
    // With ec passed, a missing file or a failed lookup gives false and does not throw; a folder
    // at this path gets the same message.
    if (!std::filesystem::is_regular_file(file, ec)) return refuse(game::strings::format("backup.none_at", {{"path", file.string()}}));
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return refuse(game::strings::format("backup.unreadable", {{"path", file.string()}, {"why", ec.message()}}));
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (size > kMaxBytes) return refuse(game::tr("backup.too_large"));
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return refuse(game::strings::format("backup.unreadable", {{"path", file.string()}, {"why", std::strerror(errno)}}));
    std::string text(static_cast<std::size_t>(size), '\0');
    const std::size_t got = std::fread(text.data(), 1, text.size(), f);
    std::fclose(f);
    // If the file shrank after its size was taken, this drops the unread zero bytes before
    // decode() sees them.
    text.resize(got);
    return decode(text);
}

bool restore(const Decoded& backup, const std::filesystem::path& replaced_file, std::string* error) {
    if (!backup.ok()) {
        if (error) *error = backup.error;
        return false;
    }
    engine::PreferenceStore& store = engine::Prefs::store();
    // One snapshot serves twice: as the copy written to replaced_file and as the list of keys to
    // remove.
    const std::vector<engine::PrefEntry> now = store.entries();
    // The profile being replaced is kept first: without that copy there is no way back.
    std::string why;
    if (!write_atomically(replaced_file, encode(now), &why)) {
        if (error) *error = game::strings::format("backup.current_not_kept", {{"why", why}});
        return false;
    }
    engine::Prefs::Transaction t;
    // Clearing first keeps keys the backup lacks from surviving: a "3MagCapLevel" bought after the
    // backup would otherwise stay beside the older cash.
    for (const engine::PrefEntry& e : now) store.remove_key(e.key);
    for (const engine::PrefEntry& e : backup.entries) {
        switch (e.kind) {
            case engine::PrefKind::Int: store.set_int(e.key, e.int_value); break;
            case engine::PrefKind::Float: store.set_float(e.key, e.float_value); break;
            case engine::PrefKind::String: store.set_string(e.key, e.string_value); break;
        }
    }
    if (!t.commit()) {
        if (error) *error = game::tr("backup.profile_not_written");
        return false;
    }
    return true;
}

std::filesystem::path backup_path() { return engine::DataFiles::folder().file(kBackupFile); }
std::filesystem::path replaced_path() { return engine::DataFiles::folder().file(kReplacedFile); }

}  // namespace game::backup
