/*
 * Turns raw JSON into checked C++ values and throws a DataError at the first fault. Each typed
 * getter fetches its value through field(), which also notes the name in read_, and then tests the
 * type and, where there is one, the range. number(), vec3(), colour() and vec3_list() all pass
 * their parts to element(), so floats are checked in one place. finish() compares the object's
 * keys with read_, so it belongs after the last getter.
 */
#include "game/common/table_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <nlohmann/json.hpp>

namespace game {

namespace {
// Caps a quoted value at 40 bytes: a longer dump keeps its first 37 and gains three dots, so a
// misplaced list or object cannot flood the message.
std::string shown(const nlohmann::json& v) {
    std::string s = v.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}
}  // namespace

nlohmann::json read_table_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string() + ": cannot be opened");
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        // parse_error, and out_of_range for a number past a double (1e400)
        throw DataError(file.string() + ": not valid JSON: " + e.what());
    }
}

// The object is held by reference, so the JSON it belongs to must outlive this reader; the two
// labels are the reader's own.
EntryReader::EntryReader(std::string file, std::string entry, const nlohmann::json& object)
    : file_(std::move(file)), entry_(std::move(entry)), object_(object) {
    if (!object_.is_object())
        throw DataError(file_ + ": " + entry_ + ": expected an object, got " + shown(object_));
}

void EntryReader::fail(std::string_view field, const std::string& problem) const {
    // An absent field hp in entry setups[3] gives: missions.json: setups[3]: field "hp": missing.
    // Because this never returns, callers use the value straight after a failed test without an
    // else.
    throw DataError(file_ + ": " + entry_ + ": field \"" + std::string(field) + "\": " + problem);
}

const nlohmann::json& EntryReader::field(std::string_view name) {
    // finish() accepts just the keys listed here, so every getter has to come through this
    // function.
    read_.emplace_back(name);
    auto it = object_.find(std::string(name));
    if (it == object_.end()) fail(name, "missing");
    return *it;
}

int EntryReader::integer(std::string_view name, int min, int max) {
    const auto& v = field(name);
    // A value written as 3.0 is stored as floating point and is refused here, although it is
    // whole.
    if (!v.is_number_integer()) fail(name, "expected a whole number, got " + shown(v));
    const std::string range = " is outside " + std::to_string(min) + " .. " + std::to_string(max);
    // Read as unsigned when it is: 18446744073709551615 must not be shown as -1.
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        // The sign tests guard the casts, since a negative bound becomes a huge unsigned number.
        // With min -5, max 10 and the value 3, a cast min would reject 3; as min > 0 is false,
        // that comparison is skipped and 3 is returned.
        if (max < 0 || u > static_cast<unsigned long long>(max) || (min > 0 && u < static_cast<unsigned long long>(min)))
            fail(name, std::to_string(u) + range);
        return static_cast<int>(u);
    }
    const long long x = v.get<long long>();
    // Compared as long long before narrowing, so -3000000000 is reported as outside the range
    // instead of wrapping.
    if (x < min || x > max) fail(name, std::to_string(x) + range);
    return static_cast<int>(x);
}

namespace {
std::string bound(float f) {
    if (f >= EntryReader::kLargest) return "any";
    if (f <= -EntryReader::kLargest) return "any";
    std::ostringstream os;
    os << f;
    return os.str();
}
// A limit at plus or minus kLargest counts as no limit and is left out of the wording: 0 and
// kLargest give "at least 0", 0 and 1 give "0 .. 1".
std::string range_text(float min, float max) {
    if (min <= -EntryReader::kLargest && max >= EntryReader::kLargest) return "a finite number";
    if (max >= EntryReader::kLargest) return "at least " + bound(min);
    if (min <= -EntryReader::kLargest) return "at most " + bound(max);
    return bound(min) + " .. " + bound(max);
}
}  // namespace

float EntryReader::element(std::string_view name, const nlohmann::json& v, const std::string& where, float min,
                           float max) const {
    const std::string at = where.empty() ? std::string() : where + ": ";
    if (!v.is_number()) fail(name, at + "expected a number, got " + shown(v));
    // Checked after narrowing: 1e300 is a finite double but an infinite float.
    const float f = static_cast<float>(v.get<double>());
    // Both limits are inclusive. The message quotes the JSON value, not the narrowed float.
    if (!std::isfinite(f) || f < min || f > max) fail(name, at + shown(v) + " is outside " + range_text(min, max));
    return f;
}

float EntryReader::number(std::string_view name, float min, float max) {
    const auto& v = field(name);
    return element(name, v, "", min, max);
}

bool EntryReader::boolean(std::string_view name) {
    const auto& v = field(name);
    if (!v.is_boolean()) fail(name, "expected true or false, got " + shown(v));
    return v.get<bool>();
}

std::string EntryReader::text(std::string_view name, bool allow_empty) {
    const auto& v = field(name);
    if (!v.is_string()) fail(name, "expected a text, got " + shown(v));
    auto s = v.get<std::string>();
    if (s.empty() && !allow_empty) fail(name, "must not be empty");
    return s;
}

engine::Vec3 EntryReader::to_vec3(std::string_view name, const nlohmann::json& v, const std::string& where,
                                  engine::Vec3 min, engine::Vec3 max) const {
    const std::string at = where.empty() ? std::string() : where + ": ";
    if (!v.is_array() || v.size() != 3) fail(name, at + "expected [x, y, z], got " + shown(v));
    static const char* const kPart[3] = {"x", "y", "z"};
    engine::Vec3 out(0.0f);
    // Each part has its own limits and label, so a bad second part of list item 2 is reported
    // under "item 2: y".
    for (int i = 0; i < 3; ++i)
        out[i] = element(name, v[static_cast<std::size_t>(i)], at + kPart[i], min[i], max[i]);
    return out;
}

engine::Vec3 EntryReader::vec3(std::string_view name, engine::Vec3 min, engine::Vec3 max) {
    const auto& v = field(name);
    return to_vec3(name, v, "", min, max);
}

engine::Vec3 EntryReader::colour(std::string_view name) {
    const auto& v = field(name);
    if (!v.is_array() || v.size() != 3) fail(name, "expected a colour [r, g, b], got " + shown(v));
    static const char* const kPart[3] = {"r", "g", "b"};
    engine::Vec3 out(0.0f);
    for (int i = 0; i < 3; ++i) out[i] = element(name, v[static_cast<std::size_t>(i)], kPart[i], 0.0f, 1.0f);
    return out;
}

std::vector<engine::Vec3> EntryReader::vec3_list(std::string_view name, engine::Vec3 min, engine::Vec3 max) {
    const auto& v = field(name);
    if (!v.is_array()) fail(name, "expected a list of [x, y, z], got " + shown(v));
    std::vector<engine::Vec3> out;
    // One bad item ends the whole read; an empty list passes and gives an empty vector.
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(to_vec3(name, v[i], "item " + std::to_string(i), min, max));
    return out;
}

const nlohmann::json& EntryReader::array(std::string_view name) {
    const auto& v = field(name);
    if (!v.is_array()) fail(name, "expected a list, got " + shown(v));
    return v;
}

// finish() looks at this entry's own keys only, so fields inside the returned object need a reader
// of their own to be checked.
const nlohmann::json& EntryReader::object(std::string_view name) {
    const auto& v = field(name);
    if (!v.is_object()) fail(name, "expected an object, got " + shown(v));
    return v;
}

void EntryReader::finish() const {
    // A known key that no getter has read yet would be reported as unknown too. Reading a name
    // twice does no harm.
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (std::find(read_.begin(), read_.end(), it.key()) == read_.end()) fail(it.key(), "unknown field");
}

}  // namespace game
