#include "game/common/table_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace game {

namespace {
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
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(file.string() + ": not valid JSON: " + e.what());
    }
}

EntryReader::EntryReader(std::string file, std::string entry, const nlohmann::json& object)
    : file_(std::move(file)), entry_(std::move(entry)), object_(object) {
    if (!object_.is_object())
        throw DataError(file_ + ": " + entry_ + ": expected an object, got " + shown(object_));
}

void EntryReader::fail(std::string_view field, const std::string& problem) const {
    throw DataError(file_ + ": " + entry_ + ": field \"" + std::string(field) + "\": " + problem);
}

const nlohmann::json& EntryReader::field(std::string_view name) {
    read_.emplace_back(name);
    auto it = object_.find(std::string(name));
    if (it == object_.end()) fail(name, "missing");
    return *it;
}

int EntryReader::integer(std::string_view name, int min, int max) {
    const auto& v = field(name);
    if (!v.is_number_integer()) fail(name, "expected a whole number, got " + shown(v));
    long long x = v.get<long long>();
    if (x < min || x > max)
        fail(name, std::to_string(x) + " is outside " + std::to_string(min) + " .. " + std::to_string(max));
    return static_cast<int>(x);
}

float EntryReader::number(std::string_view name, float min, float max) {
    const auto& v = field(name);
    if (!v.is_number()) fail(name, "expected a number, got " + shown(v));
    double x = v.get<double>();
    if (!std::isfinite(x) || x < min || x > max)
        fail(name, shown(v) + " is outside " + std::to_string(min) + " .. " + std::to_string(max));
    return static_cast<float>(x);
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

namespace {
bool to_vec3(const nlohmann::json& v, engine::Vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!v[static_cast<std::size_t>(i)].is_number()) return false;
        out[i] = v[static_cast<std::size_t>(i)].get<float>();
    }
    return true;
}
}  // namespace

engine::Vec3 EntryReader::vec3(std::string_view name) {
    const auto& v = field(name);
    engine::Vec3 out(0.0f);
    if (!to_vec3(v, out)) fail(name, "expected [x, y, z], got " + shown(v));
    return out;
}

std::vector<engine::Vec3> EntryReader::vec3_list(std::string_view name) {
    const auto& v = field(name);
    if (!v.is_array()) fail(name, "expected a list of [x, y, z], got " + shown(v));
    std::vector<engine::Vec3> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        engine::Vec3 p(0.0f);
        if (!to_vec3(v[i], p))
            fail(name, "item " + std::to_string(i) + ": expected [x, y, z], got " + shown(v[i]));
        out.push_back(p);
    }
    return out;
}

const nlohmann::json& EntryReader::array(std::string_view name) {
    const auto& v = field(name);
    if (!v.is_array()) fail(name, "expected a list, got " + shown(v));
    return v;
}

void EntryReader::finish() const {
    for (auto it = object_.begin(); it != object_.end(); ++it)
        if (std::find(read_.begin(), read_.end(), it.key()) == read_.end()) fail(it.key(), "unknown field");
}

}  // namespace game
