/*
 * Turns a Replay into line-based text and back, guarded by a format line at the top and a checksum
 * line at the end. replay_text writes one record per line with fields parted by single spaces, and
 * parse_replay checks both guards before it reads a record, so a change to one needs the same
 * change in the other. The helpers come in matching pairs, such as esc with unesc and num with
 * to_double. write_replay and read_replay move that text to and from disk. build_id hashes the
 * running program, which lets parse_replay refuse a replay from another build, and
 * profile_differences compares two sets of preferences after a run.
 */
#include "app/replay_file.h"

#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace app {

namespace {

// The parser compares the whole first line, newline included, so "overrun-replay 12" is reported
// as an unreadable format and not taken for format 1.
constexpr const char* kMagic = "overrun-replay 1";

// FNV-1a, 64 bits. Passing the previous result as h continues a hash, so data fed in chunks gives
// the same value as in one call; build_id relies on this.
std::uint64_t fnv1a(const char* data, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ULL) {
    for (std::size_t i = 0; i < n; ++i) {
        // The cast keeps a byte such as 0xE9 from being sign-extended where char is signed, which
        // would flip the upper bits of h as well.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Zero-padded to 16 digits, so the text has a fixed width and parse_replay can compare checksums
// as strings.
std::string hex64(std::uint64_t v) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
    return buf;
}

// Spaces, '%', control and non-ASCII bytes become %XX; the empty string is a lone '%'.
std::string esc(const std::string& s) {
    // A real percent sign is written as %25, so the lone '%' cannot be mistaken for one. Writing
    // nothing would shift or drop the field when the line is split at its spaces.
    if (s.empty()) return "%";
    std::string out;
    for (unsigned char c : s) {
        if (c <= ' ' || c == '%' || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Reverses esc. It clears out before reading, so s and out must be different strings. On false,
// out holds only what was decoded up to the bad escape.
bool unesc(const std::string& s, std::string& out) {
    out.clear();
    if (s == "%") return true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must exist and be hexadecimal before strtol sees them, since strtol alone
        // would accept a sign or stop early. In "%41" i is 0 and i + 2 is 2, inside the size of 3,
        // so 'A' comes out and the loop goes on at 3.
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return false;
        const char hex[3] = {s[i + 1], s[i + 2], 0};
        out += static_cast<char>(std::strtol(hex, nullptr, 16));
        i += 2;
    }
    return true;
}

// Exact: a double written as a hexadecimal float reads back bit for bit.
std::string num(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

// Serves both directions: replay_text looks a kind up with at(), which throws for a kind that has
// no entry, and parse_replay searches the names. A new InputEvent kind needs a line here before it
// can be recorded, and a changed name makes existing files unreadable.
const std::map<engine::InputEvent::Kind, const char*>& kind_names() {
    using K = engine::InputEvent::Kind;
    static const std::map<K, const char*> names = {
        {K::Axis, "axis"},
        {K::Press, "press"},
        {K::Release, "release"},
        {K::InputReleaseAll, "input_release_all"},
        {K::TouchBegin, "touch_begin"},
        {K::TouchMove, "touch_move"},
        {K::TouchEnd, "touch_end"},
        {K::TouchCancel, "touch_cancel"},
        {K::PointerMove, "pointer_move"},
        {K::PointerPress, "pointer_press"},
        {K::PointerRelease, "pointer_release"},
        {K::Scroll, "scroll"},
        {K::KeyPress, "key_press"},
        {K::KeyRelease, "key_release"},
        {K::ReleaseAll, "release_all"},
    };
    return names;
}

void write_pref(std::ostringstream& os, const char* tag, const engine::PrefEntry& e) {
    os << tag << ' ';
    switch (e.kind) {
        case engine::PrefKind::Int: os << "i " << esc(e.key) << ' ' << e.int_value; break;
        case engine::PrefKind::Float: os << "f " << esc(e.key) << ' ' << num(e.float_value); break;
        case engine::PrefKind::String: os << "s " << esc(e.key) << ' ' << esc(e.string_value); break;
    }
    os << '\n';
}

// Cuts at each single space. Two spaces in a row give an empty field, a trailing space gives none,
// and an empty line gives an empty list, which parse_replay rejects.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        out.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

bool to_double(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // The whole field must be consumed, so "1.5x" fails. strtod reads the hexadecimal form that
    // num writes.
    return *end == '\0';
}

bool to_i64(const std::string& s, long long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    return *end == '\0';
}

bool to_u64(const std::string& s, std::uint64_t& v) {
    // strtoull accepts a minus sign and wraps, turning "-1" into 18446744073709551615, so the sign
    // is refused first.
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    v = std::strtoull(s.c_str(), &end, 10);
    return *end == '\0';
}

// Expects the tag, the kind letter, the key and the value, as write_pref lays them out. The tag
// itself is left to the caller, which uses it to choose the start or the end profile.
bool read_pref(const std::vector<std::string>& t, engine::PrefEntry& e) {
    if (t.size() != 4 || !unesc(t[2], e.key)) return false;
    if (t[1] == "i") {
        long long v = 0;
        if (!to_i64(t[3], v)) return false;
        e.kind = engine::PrefKind::Int;
        e.int_value = static_cast<int>(v);
        return true;
    }
    if (t[1] == "f") {
        double v = 0;
        if (!to_double(t[3], v)) return false;
        e.kind = engine::PrefKind::Float;
        e.float_value = static_cast<float>(v);
        return true;
    }
    if (t[1] == "s") {
        e.kind = engine::PrefKind::String;
        return unesc(t[3], e.string_value);
    }
    return false;
}

}  // namespace

// Computed on the first call and kept for the life of the process. Because it covers the bytes of
// the executable, a rebuild that changes any of them normally gives a new id, and older replays
// are then refused wherever this id is passed as expected_build.
const std::string& build_id() {
    static const std::string id = [] {
        std::ifstream in("/proc/self/exe", std::ios::binary);
        std::uint64_t h = 0xcbf29ce484222325ULL;
        bool any = false;
        char buf[1 << 16];
        // The last read usually comes up short and sets the stream's fail state, yet gcount still
        // tells how many bytes arrived. They are hashed before the loop tests the stream again:
        // 150000 bytes come as 65536, 65536 and 18928.
        while (in) {
            in.read(buf, sizeof buf);
            if (in.gcount() > 0) {
                h = fnv1a(buf, static_cast<std::size_t>(in.gcount()), h);
                any = true;
            }
        }
        // Without a readable /proc/self/exe the id falls back to the moment this source file was
        // compiled, so a rebuild that leaves this file alone keeps the same id.
        if (!any) {
            const std::string stamp = __DATE__ " " __TIME__;
            h = fnv1a(stamp.data(), stamp.size());
        }
        return hex64(h);
    }();
    return id;
}

// The same Replay gives the same text. Strings go through esc, so no value can bring in a space or
// newline that would break the field counts or look like the closing sum line.
std::string replay_text(const Replay& r) {
    std::ostringstream os;
    os << kMagic << '\n';
    os << "build " << esc(r.build) << '\n';
    os << "seed " << r.seed << '\n';
    os << "mission " << r.mission << ' ' << r.build_index << ' ' << esc(r.scene) << '\n';
    os << "platform " << esc(r.platform) << '\n';
    os << "pointer_touch " << (r.touches_drive_pointer ? 1 : 0) << '\n';
    os << "rng " << r.rng.state << ' ' << r.rng.inc << '\n';
    const auto& c = r.clock;
    // Six numbers and the frame counter, in the order in which parse_replay fills the clock's
    // members; swapping two here would load without an error.
    os << "clock " << num(c.delta) << ' ' << num(c.unscaled_delta) << ' ' << num(c.time) << ' '
       << num(c.unscaled_time) << ' ' << num(c.level_load_time) << ' ' << num(c.time_scale) << ' ' << c.frame << '\n';
    os << "fixed " << num(r.fixed_accumulator) << '\n';
    for (auto& e : r.start_profile) write_pref(os, "start", e);
    for (int i = 0; i < 2; ++i)
        for (auto& c : r.inputs[i]) {
            // The six flags are written as one run of digits, first the control's held, down and
            // up, then the same three of its button. "100100" means both are held, with no edge in
            // this frame.
            const auto& b = c.button;
            os << "ctl " << i << ' ' << esc(c.name) << ' ' << num(c.fed_value) << ' ' << num(c.value) << ' ' << c.held
               << c.down << c.up << b.held << b.down << b.up << ' ';
            // The dash keeps an empty queue as a field of its own, so a ctl line has seven fields
            // either way. Otherwise items are pressed:x:y joined by commas.
            if (b.queue.empty()) os << '-';
            for (std::size_t q = 0; q < b.queue.size(); ++q)
                os << (q ? "," : "") << (b.queue[q].first ? 1 : 0) << ':' << num(b.queue[q].second.x) << ':'
                   << num(b.queue[q].second.y);
            os << '\n';
        }
    for (auto& e : r.events) {
        os << "f " << e.frame << ' ';
        switch (e.kind) {
            case ReplayEvent::Kind::Step: os << "step " << num(e.step); break;
            case ReplayEvent::Kind::Screen: os << "screen " << num(e.screen.x) << ' ' << num(e.screen.y); break;
            case ReplayEvent::Kind::Click: os << "click " << esc(e.name); break;
            case ReplayEvent::Kind::Sync: os << "sync"; break;
            case ReplayEvent::Kind::Input:
                // Axes are most of a replay: the shortest text that reads back as the same float.
                if (e.input == engine::InputEvent::Kind::Axis) {
                    char buf[32];
                    auto res = std::to_chars(buf, buf + sizeof buf, e.pos.x);
                    // to_chars adds no terminator, so the length comes from res.ptr. Only pos.x is
                    // kept for an axis; the reader sets y to 0.
                    os << "a " << e.index << ' ' << esc(e.name) << ' ' << std::string_view(buf, static_cast<std::size_t>(res.ptr - buf));
                    break;
                }
                os << "in " << kind_names().at(e.input) << ' ' << e.index << ' ' << esc(e.name) << ' ' << num(e.pos.x)
                   << ' ' << num(e.pos.y);
                break;
        }
        os << '\n';
    }
    os << "frames " << r.frames << '\n';
    os << "result " << esc(r.result) << '\n';
    for (auto& e : r.end_profile) write_pref(os, "final", e);
    std::string body = os.str();
    // The hash covers everything up to and including the newline before "sum ", and the parser
    // must hash exactly the same range.
    body += "sum " + hex64(fnv1a(body.data(), body.size())) + "\n";
    return body;
}

// Returns false with a message when the text cannot be written or renamed; error may be null. An
// existing file of that name is replaced.
bool write_replay(const std::filesystem::path& file, const Replay& r, std::string* error) {
    const std::string text = replay_text(r);
    // Written aside and renamed: a crash mid-write never leaves half a replay under the name.
    const std::filesystem::path tmp = file.string() + ".part";
    {
        // The inner block closes the stream before the rename, and the flush brings out write
        // errors, such as a full disk, while they can still be reported.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            if (error) *error = "cannot write the replay '" + tmp.string() + "'";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        if (error) *error = "cannot write the replay '" + file.string() + "': " + ec.message();
        return false;
    }
    return true;
}

// Resets out first, then fills it as it reads, so after a false return it may be partly filled and
// should not be used. Records may come in any order, apart from the event frames. A repeated
// single record overwrites the earlier one, while profile, ctl and event lines add up.
bool parse_replay(const std::string& text, const std::string& where, const std::string& expected_build, Replay& out,
                  std::string& error) {
    out = Replay{};
    const std::string head = std::string(kMagic) + "\n";
    if (text.compare(0, head.size(), head) != 0) {
        if (text.rfind("overrun-replay ", 0) == 0)
            error = "replay '" + where + "' is in a format this version does not read";
        else
            error = "'" + where + "' is not a replay file";
        return false;
    }
    // The checksum line closes the file; without it the file was cut off.
    const std::size_t last = text.rfind("\nsum ");
    if (last == std::string::npos || text.back() != '\n') {
        error = "replay '" + where + "' is truncated (it ends before its last line)";
        return false;
    }
    // "\nsum " is 5 characters long, and the 6 also takes off the final newline, which leaves just
    // the digits. The hash runs over last + 1 bytes to include the newline that ends the record
    // before.
    const std::string sum_line = text.substr(last + 5, text.size() - last - 6);
    if (sum_line != hex64(fnv1a(text.data(), last + 1))) {
        error = "replay '" + where + "' is damaged (its checksum does not match)";
        return false;
    }

    std::istringstream in(text.substr(head.size(), last + 1 - head.size()));
    std::string line;
    long line_no = 1;
    bool have_frames = false, have_result = false;
    auto bad = [&](const std::string& why) {
        error = "replay '" + where + "' is damaged (line " + std::to_string(line_no) + ": " + why + ")";
        return false;
    };
    const auto& names = kind_names();
    while (std::getline(in, line)) {
        ++line_no;
        auto t = split(line);
        if (t.empty()) return bad("empty line");
        const std::string& tag = t[0];
        if (tag == "build" && t.size() == 2) {
            if (!unesc(t[1], out.build)) return bad("build");
        } else if (tag == "seed" && t.size() == 2) {
            if (!to_u64(t[1], out.seed)) return bad("seed");
        } else if (tag == "mission" && t.size() == 4) {
            long long m = 0, b = 0;
            if (!to_i64(t[1], m) || !to_i64(t[2], b) || !unesc(t[3], out.scene)) return bad("mission");
            out.mission = static_cast<int>(m);
            out.build_index = static_cast<int>(b);
        } else if (tag == "platform" && t.size() == 2) {
            if (!unesc(t[1], out.platform)) return bad("platform");
        } else if (tag == "pointer_touch" && t.size() == 2) {
            out.touches_drive_pointer = t[1] == "1";
        } else if (tag == "rng" && t.size() == 3) {
            if (!to_u64(t[1], out.rng.state) || !to_u64(t[2], out.rng.inc)) return bad("rng");
        } else if (tag == "clock" && t.size() == 8) {
            double v[6];
            std::uint64_t frame = 0;
            for (int i = 0; i < 6; ++i)
                if (!to_double(t[static_cast<std::size_t>(i + 1)], v[i])) return bad("clock");
            if (!to_u64(t[7], frame)) return bad("clock");
            out.clock = {static_cast<float>(v[0]), static_cast<float>(v[1]), v[2], v[3], v[4],
                         static_cast<float>(v[5]), frame};
        } else if (tag == "fixed" && t.size() == 2) {
            if (!to_double(t[1], out.fixed_accumulator)) return bad("fixed");
        } else if (tag == "start" || tag == "final") {
            engine::PrefEntry e;
            if (!read_pref(t, e)) return bad("profile entry");
            (tag == "start" ? out.start_profile : out.end_profile).push_back(std::move(e));
        } else if (tag == "ctl" && t.size() == 7) {
            engine::VirtualInput::ControlSnapshot c;
            long long idx = 0;
            double fed = 0, value = 0;
            // The index picks one of the two input sets and is used as an array subscript below,
            // so anything but 0 or 1 must stop here.
            if (!to_i64(t[1], idx) || (idx != 0 && idx != 1) || !unesc(t[2], c.name) || !to_double(t[3], fed) ||
                !to_double(t[4], value) || t[5].size() != 6 || t[5].find_first_not_of("01") != std::string::npos)
                return bad("input state");
            c.fed_value = static_cast<float>(fed);
            c.value = static_cast<float>(value);
            c.held = t[5][0] == '1';
            c.down = t[5][1] == '1';
            c.up = t[5][2] == '1';
            c.button.held = t[5][3] == '1';
            c.button.down = t[5][4] == '1';
            c.button.up = t[5][5] == '1';
            if (t[6] != "-") {
                std::size_t i = 0;
                // The <= lets a trailing comma produce an empty item, which fails the check below.
                // After the last item j is the size, so i becomes size + 1 and the loop ends.
                while (i <= t[6].size()) {
                    std::size_t j = t[6].find(',', i);
                    if (j == std::string::npos) j = t[6].size();
                    const std::string item = t[6].substr(i, j - i);
                    const auto a = item.find(':'), b = item.rfind(':');
                    double x = 0, y = 0;
                    // The first colon must follow a single digit and a second colon must come
                    // later. In "1:0x1p+0:0x1p+1" a is 1 and b is 8, which gives a press at x 1, y
                    // 2.
                    if (a != 1 || b <= a || (item[0] != '0' && item[0] != '1') ||
                        !to_double(item.substr(a + 1, b - a - 1), x) || !to_double(item.substr(b + 1), y))
                        return bad("input state");
                    c.button.queue.emplace_back(item[0] == '1',
                                                engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
                    i = j + 1;
                }
            }
            out.inputs[idx].push_back(std::move(c));
        } else if (tag == "f" && t.size() >= 3) {
            ReplayEvent e;
            long long frame = 0;
            if (!to_i64(t[1], frame) || frame < 0) return bad("frame number");
            // Several events may share a frame and keep their file order, so 5, 5, 7 passes and 7,
            // 5 does not.
            if (!out.events.empty() && frame < out.events.back().frame) return bad("frames out of order");
            e.frame = static_cast<long>(frame);
            const std::string& op = t[2];
            double x = 0, y = 0;
            if (op == "step" && t.size() == 4) {
                e.kind = ReplayEvent::Kind::Step;
                // Written as a negated comparison so that NaN, which strtod accepts, is refused
                // along with zero and negative steps. The upper limit is one second, inclusive.
                if (!to_double(t[3], e.step) || !(e.step > 0.0) || e.step > 1.0) return bad("step");
            } else if (op == "screen" && t.size() == 5) {
                e.kind = ReplayEvent::Kind::Screen;
                if (!to_double(t[3], x) || !to_double(t[4], y) || x < 1 || y < 1) return bad("screen");
                e.screen = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
            } else if (op == "sync" && t.size() == 3) {
                e.kind = ReplayEvent::Kind::Sync;
            } else if (op == "click" && t.size() == 4) {
                e.kind = ReplayEvent::Kind::Click;
                if (!unesc(t[3], e.name) || e.name.empty()) return bad("click");
            } else if (op == "a" && t.size() == 6) {
                e.kind = ReplayEvent::Kind::Input;
                e.input = engine::InputEvent::Kind::Axis;
                long long idx = 0;
                float v = 0.0f;
                const std::string& vs = t[5];
                // from_chars stops quietly at the first character it cannot use, so the check of
                // res.ptr below is what rejects "0.5x".
                auto res = std::from_chars(vs.data(), vs.data() + vs.size(), v);
                if (!to_i64(t[3], idx) || !unesc(t[4], e.name) || res.ec != std::errc() ||
                    res.ptr != vs.data() + vs.size())
                    return bad("axis");
                e.index = static_cast<int>(idx);
                e.pos = engine::Vec2(v, 0.0f);
            } else if (op == "in" && t.size() == 8) {
                e.kind = ReplayEvent::Kind::Input;
                bool known = false;
                for (auto& [k, n] : names)
                    if (t[3] == n) {
                        e.input = k;
                        known = true;
                    }
                long long idx = 0;
                if (!known || !to_i64(t[4], idx) || !unesc(t[5], e.name) || !to_double(t[6], x) || !to_double(t[7], y))
                    return bad("input");
                e.index = static_cast<int>(idx);
                e.pos = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
            } else {
                return bad("unknown event '" + op + "'");
            }
            out.events.push_back(std::move(e));
        } else if (tag == "frames" && t.size() == 2) {
            long long n = 0;
            if (!to_i64(t[1], n) || n < 0) return bad("frames");
            out.frames = static_cast<long>(n);
            have_frames = true;
        } else if (tag == "result" && t.size() == 2) {
            if (!unesc(t[1], out.result)) return bad("result");
            have_result = true;
        } else {
            return bad("unknown record '" + tag + "'");
        }
    }
    // Checked after the loop because these records can stand anywhere in the body. A negative
    // build_index counts as having no mission.
    if (!have_frames || !have_result || out.build_index < 0) {
        error = "replay '" + where + "' is damaged (it lacks its mission, frames or result)";
        return false;
    }
    // Comes last, so a damaged file is reported as damaged and not as foreign. An empty
    // expected_build skips the comparison.
    if (!expected_build.empty() && out.build != expected_build) {
        error = "replay '" + where + "' was recorded by another build of the game (build " + out.build +
                "; this is build " + expected_build + ") and cannot be played here";
        return false;
    }
    return true;
}

bool read_replay(const std::filesystem::path& file, const std::string& expected_build, Replay& out,
                 std::string& error) {
    // Binary mode keeps the bytes as they were written, which the checksum depends on. An empty
    // file opens normally and is then turned down by parse_replay as not being a replay.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the replay '" + file.string() + "'";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse_replay(ss.str(), file.string(), expected_build, out, error);
}

// Returns one line per differing key and an empty list when the profiles match. Recorded keys come
// first in sorted order, then keys found only in the replayed profile.
std::vector<std::string> profile_differences(const std::vector<engine::PrefEntry>& want,
                                             const std::vector<engine::PrefEntry>& got) {
    std::map<std::string, std::string> a, b;
    // The kind is part of the compared text, so an int 1 and a string "1" count as different. If a
    // key occurs twice in a list, its last entry wins.
    for (auto& e : want) a[e.key] = std::string(engine::pref_kind_name(e.kind)) + " " + e.value_text();
    for (auto& e : got) b[e.key] = std::string(engine::pref_kind_name(e.kind)) + " " + e.value_text();
    std::vector<std::string> out;
    for (auto& [k, v] : a) {
        auto it = b.find(k);
        if (it == b.end()) out.push_back(k + ": recorded " + v + ", replayed (absent)");
        else if (it->second != v) out.push_back(k + ": recorded " + v + ", replayed " + it->second);
    }
    for (auto& [k, v] : b)
        if (!a.count(k)) out.push_back(k + ": recorded (absent), replayed " + v);
    return out;
}

}  // namespace app
