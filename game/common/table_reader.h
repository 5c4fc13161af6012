#pragma once
// Reading designer tables (data/*.json). Every problem stops the read with a DataError
// whose message names the file, the entry and the field, so that a bad table is fixed
// where it is wrong instead of playing strangely.

#include <filesystem>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace game {

class DataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Parses a table file. Throws DataError (naming the file) when it is missing or not JSON.
nlohmann::json read_table_file(const std::filesystem::path& file);

/// Checked access to the fields of one entry (a JSON object). Every field must be read
/// once; finish() then reports any field the table has but the game does not know.
class EntryReader {
  public:
    /// `file` and `entry` only label messages: ("missions.json", "setups[3]").
    EntryReader(std::string file, std::string entry, const nlohmann::json& object);

    int integer(std::string_view field, int min = std::numeric_limits<int>::min(),
                int max = std::numeric_limits<int>::max());
    /// A number that is finite as a float (1e300 is not), within [min, max].
    float number(std::string_view field, float min = -kLargest, float max = kLargest);
    bool boolean(std::string_view field);
    std::string text(std::string_view field, bool allow_empty = false);
    /// [x, y, z], each part finite as a float and within [min, max] (per part).
    engine::Vec3 vec3(std::string_view field, engine::Vec3 min = engine::Vec3(-kLargest),
                      engine::Vec3 max = engine::Vec3(kLargest));
    /// [r, g, b], each part 0 .. 1.
    engine::Vec3 colour(std::string_view field);
    /// [[x, y, z], ...], each as vec3().
    std::vector<engine::Vec3> vec3_list(std::string_view field, engine::Vec3 min = engine::Vec3(-kLargest),
                                        engine::Vec3 max = engine::Vec3(kLargest));
    /// One number inside a list the caller reads; `where` names it ("item 2, part 1").
    float element(std::string_view field, const nlohmann::json& v, const std::string& where, float min = -kLargest,
                  float max = kLargest) const;

    static constexpr float kLargest = std::numeric_limits<float>::max();
    /// A field that must be an array; its elements are the caller's to read.
    const nlohmann::json& array(std::string_view field);
    /// A field that must be an object; its fields are the caller's to read.
    const nlohmann::json& object(std::string_view field);

    /// Rejects fields that no read asked for (usually a misspelt name).
    void finish() const;
    /// Names this entry in messages from now on, e.g. after its name field is read.
    void set_entry(std::string entry) { entry_ = std::move(entry); }
    [[noreturn]] void fail(std::string_view field, const std::string& problem) const;

  private:
    const nlohmann::json& field(std::string_view name);
    engine::Vec3 to_vec3(std::string_view name, const nlohmann::json& v, const std::string& where, engine::Vec3 min,
                         engine::Vec3 max) const;

    std::string file_;
    std::string entry_;
    const nlohmann::json& object_;
    std::vector<std::string> read_;
};

}  // namespace game
